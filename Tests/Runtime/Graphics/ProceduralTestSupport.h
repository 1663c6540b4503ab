/*
 * Sets up an engine in which procedural materials can be made from a package built in memory.
 * SetUp registers the classes, starts the base fixture, creates the procedural system and then
 * fills the package, in that order, because the package object needs its class and the system
 * first. The material helpers go through one path: textures for the outputs, then inputs, then
 * awakening on the shared package.
 */
#pragma once

// The engine with the procedural classes, the texture-recording device, a procedural system and
// one package of two graphs:
//   "Bricks": outputs 10 and 11 (4 x 4), inputs 20 "$outputsize" (int2), 21 "mortar" (float);
//   "Moss":   output 12 (2 x 2), input 22 "$randomseed" (int).

#include <algorithm>
#include <vector>

#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Graphics/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralTexture.h"
#include "Runtime/Graphics/SubstanceArchive.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Tests/Platform/SubstanceKit/SubstancePackageBuilder.h"
#include "Tests/Runtime/Graphics/TextureTestSupport.h"
#include "Tests/Support/ClassCatalogue.h"

class ProceduralFixture : public TextureFixture
{
protected:
    EngineBootstrapOptions Options() const override
    {
        EngineBootstrapOptions options;
        options.classIDs = GameClassIDs();
        return options;
    }
    void SetUp() override
    {
        RegisterClass_SubstanceArchive();
        RegisterClass_ProceduralMaterial();
        RegisterClass_ProceduralTexture();
        TextureFixture::SetUp();
        CreateSubstanceSystem(false);
        // Taken before the package receives its data, so a later comparison with this baseline
        // also counts what the package itself keeps open.
        m_BaseOpenObjects = substanceKitOpenObjectCount();
        m_Package = New<SubstanceArchive>();
        m_Package->SetName("Walls");
        RestorePackage();
    }
    void RestorePackage()
    {
        // The two numbers after a graph's name are powers of two: 2, 2 stands for 4 x 4 and 1, 1
        // for 2 x 2. An input lists identifier, type, name and default value.
        const std::vector<char> bytes = BuildSubstancePackage(
            {{"Bricks", 2, 2, {10, 11}, {{20, 8, "$outputsize", {2, 2, 0, 0}}, {21, 0, "mortar", {0.5f, 0, 0, 0}}}},
             {"Moss", 1, 1, {12}, {{22, 4, "$randomseed", {3, 0, 0, 0}}}}});
        m_Package->SetPackageData(bytes.data(), bytes.size());
    }
    void TearDown() override
    {
        // The base goes first, so the procedural system is still there while the base fixture
        // shuts down.
        TextureFixture::TearDown();
        DestroySubstanceSystem();
    }

    static SubstanceInput Input(const char* name, uint32_t uid, int internalType, float value)
    {
        SubstanceInput input;
        input.name = name;
        input.internalIdentifier = uid;
        input.internalType = internalType;
        input.value.scalar[0] = value;
        // Type 8 is a pair, so both halves get the same value: 2 becomes (2, 2), matching the
        // package default of "$outputsize".
        if (internalType == 8)
            input.value.scalar[1] = value;
        return input;
    }

    ProceduralTexture* NewTexture(uint32_t uid)
    {
        ProceduralTexture* texture = New<ProceduralTexture>();
        // The identifier fills both halves, so 10 becomes 0x0000000A0000000A. The cast must come
        // before the shift, since shifting a 32-bit value by 32 is undefined.
        texture->SetSubstanceTextureUID((uint64_t(uid) << 32) | uid);
        texture->SetOutputFormat(1);
        texture->FixNormalUsageAndFormatAtRuntime();
        return texture;
    }

    // A material awakened on its package with textures for the outputs and the graph's inputs.
    ProceduralMaterial* NewMaterial(const char* prototype, std::vector<uint32_t> outputs, std::vector<SubstanceInput> inputs,
                                    int loadingBehavior = 2)
    {
        ProceduralMaterial* material = New<ProceduralMaterial>();
        material->SetName(prototype);
        material->SetSubstanceFlags(0);
        material->SetLoadingBehavior(loadingBehavior);
        material->SetSubstancePackagePPtr(m_Package);
        material->SetPrototypeName(prototype);
        for (uint32_t uid : outputs)
            material->GetTextures().push_back(NewTexture(uid));
        material->GetSubstanceInputs() = inputs;
        // Comes last: package, prototype name, textures and inputs must already be in place when
        // the material is awakened.
        material->AwakeDependencies(false);
        return material;
    }
    ProceduralMaterial* NewBricks(int loadingBehavior = 2)
    {
        return NewMaterial("Bricks", {10, 11}, {Input("$outputsize", 20, 8, 2), Input("mortar", 21, 0, 0.5f)}, loadingBehavior);
    }
    ProceduralMaterial* NewMoss() { return NewMaterial("Moss", {12}, {Input("$randomseed", 22, 4, 3)}); }

    static void Pack(std::vector<ProceduralMaterial*> materials) { ProceduralMaterial::PackSubstances(materials); }
    static unsigned InputCount(ProceduralMaterial* material)
    {
        unsigned count = 0;
        substanceHandleGetInputCount(material->GetSubstanceHandle(), &count);
        return count;
    }

    SubstanceArchive* m_Package = nullptr;
    int m_BaseOpenObjects = 0;
};
