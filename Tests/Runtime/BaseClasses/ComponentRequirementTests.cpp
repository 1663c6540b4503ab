// Component requirements, conflicts and multiple inclusion, over every catalogued class and over the
// classes of the game.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/EngineFixture.h"

namespace
{
// The expected answers for one class, written as names and turned into class ids when the row is
// checked.
struct Row
{
    const char* klass;
    std::vector<const char*> required;
    std::vector<const char*> conflicting;
    bool allowsMultiple;
};

// Keeps the order of the names, because the results are compared element by element. An unknown
// name goes in as -1, which makes its row fail instead of being dropped.
std::vector<int> IDs(const std::vector<const char*>& names)
{
    std::vector<int> ids;
    for (const char* name : names)
        ids.push_back(Object::StringToClassID(name));
    return ids;
}

// Copies the set in its iteration order, so a comparison of vectors also catches missing and extra
// ids.
std::vector<int> AsVector(const ComponentClassIDSet& set)
{
    return std::vector<int>(set.begin(), set.end());
}

void CheckRows(const std::vector<Row>& rows)
{
    for (const Row& row : rows)
    {
        const int classID = Object::StringToClassID(row.klass);
        // A fatal assertion leaves only this helper: the remaining rows are skipped, but the
        // calling test goes on. The other checks are not fatal, so one run reports every mismatch
        // in a row.
        ASSERT_NE(-1, classID) << row.klass;
        // Expected names are listed in ascending class-id order.
        EXPECT_EQ(IDs(row.required), AsVector(FindRequiredComponentsForComponent(classID))) << row.klass;
        EXPECT_EQ(IDs(row.conflicting), AsVector(FindConflictingComponents(classID))) << row.klass;
        EXPECT_EQ(row.allowsMultiple, DoesComponentAllowMultipleInclusion(classID)) << row.klass;
    }
}

class ComponentRequirementAllClasses : public EngineFixture
{
protected:
    // Registers the whole catalogue, so that no pair drops out because one of its classes is
    // unregistered.
    EngineBootstrapOptions Options() const override { return EngineBootstrapOptions{AllCatalogueClassIDs()}; }
};

TEST_F(ComponentRequirementAllClasses, Table)
{
    // Each list holds the conflicts expected of the other family. They name base classes where
    // they can: CircleCollider2D appears in no row's conflicts because Collider2D stands for it.
    const std::vector<const char*> k3D = {"Rigidbody", "Collider", "Joint", "ConstantForce"};
    const std::vector<const char*> k2D = {"Rigidbody2D", "Collider2D", "Joint2D"};
    // Derived classes take over the requirements and conflicts of their bases, as BoxCollider does
    // from Collider, but multiple inclusion can differ: Collider refuses it and BoxCollider allows
    // it. Conflicts are checked from both sides, for example MeshFilter against SpriteRenderer and
    // back.
    CheckRows({
        {"Transform", {}, {}, false},
        {"RectTransform", {}, {}, false},
        {"MeshRenderer", {"Transform"}, {"SpriteRenderer"}, false},
        {"MeshFilter", {"Transform"}, {"SpriteRenderer"}, false},
        {"SpriteRenderer", {"Transform"}, {"MeshRenderer", "MeshFilter"}, false},
        {"TextMesh", {"Transform", "MeshRenderer"}, {}, false},
        {"Camera", {"Transform"}, {}, false},
        {"Light", {"Transform"}, {}, false},
        {"FlareLayer", {"Camera"}, {}, false},
        {"GUIText", {"Transform"}, {}, false},
        {"Canvas", {"RectTransform"}, {}, false},
        {"MonoBehaviour", {}, {}, true},
        {"AudioSource", {"Transform"}, {}, true},
        {"AudioLowPassFilter", {"AudioBehaviour"}, {}, false},
        {"Rigidbody", {"Transform"}, k2D, false},
        {"Collider", {"Transform"}, k2D, false},
        {"BoxCollider", {"Transform"}, k2D, true},
        {"FixedJoint", {"Rigidbody"}, k2D, true},
        {"ConstantForce", {"Rigidbody"}, k2D, false},
        {"Rigidbody2D", {"Transform"}, k3D, false},
        {"CircleCollider2D", {"Transform"}, k3D, true},
        {"PolygonCollider2D", {"Transform"}, k3D, true},
        {"Joint2D", {"Transform", "Rigidbody2D"}, k3D, false},
        {"HingeJoint2D", {"Transform", "Rigidbody2D"}, k3D, true},
        {"ClothRenderer", {"Transform", "InteractiveCloth"}, {}, false},
        // Its second requirement names a class without an id here, so only the inherited row is left.
        {"SkinnedCloth", {"Transform"}, {}, false},
    });
    // Asking for a class without rows stores empty sets and changes no answer.
    EXPECT_TRUE(FindConflictingComponents(ClassID_Light).empty());
    // No class has id 7, so this also covers an id that is unknown altogether.
    EXPECT_TRUE(FindRequiredComponentsForComponent(7).empty());
    CheckRows({{"Light", {"Transform"}, {}, false}, {"BoxCollider", {"Transform"}, k2D, true}});
}

class ComponentRequirementGameClasses : public EngineFixture
{
};

TEST_F(ComponentRequirementGameClasses, PairsNamingUnregisteredClassesAreLeftOut)
{
    // Rigidbody2D is not registered here, so the 3D classes conflict with Collider2D alone, where
    // the full catalogue gives three names. In the other direction Collider2D loses Joint and
    // ConstantForce and keeps Rigidbody and Collider.
    CheckRows({
        {"BoxCollider", {"Transform"}, {"Collider2D"}, true},
        {"Rigidbody", {"Transform"}, {"Collider2D"}, false},
        {"Collider2D", {"Transform"}, {"Rigidbody", "Collider"}, false},
        {"SpriteRenderer", {"Transform"}, {"MeshRenderer", "MeshFilter"}, false},
        {"MonoBehaviour", {}, {}, true},
        {"Collider", {"Transform"}, {"Collider2D"}, false},
    });
}
}
