#include "Tests/Scripts/DARuzuv/TweenScene.h"

#include "Scripts/QuarnEngine/Transform.h"

using Oxbind::Ref;

std::vector<std::string>& DARuzuvTests::TweenReceiver::Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

namespace
{
std::string Text(const Ref<System::Object>& value)
{
    return value ? value->ToString()->ToUTF8() : "null";
}
} // namespace

void DARuzuvTests::TweenReceiver::OnTweenStart(Ref<System::Object> value)
{
    Calls().push_back("start " + Text(value));
}

void DARuzuvTests::TweenReceiver::OnTweenUpdate(Ref<System::Object> value)
{
    Calls().push_back("update " + Text(value));
}

void DARuzuvTests::TweenReceiver::OnTweenPing()
{
    Calls().push_back("ping");
}

OXBIND_DEFINE_CLASS(DARuzuvTests, TweenReceiver)
void DARuzuvTests::TweenReceiver::Bind(Oxbind::ClassBuilder<TweenReceiver>& c)
{
    c.Method("OnTweenStart", &TweenReceiver::OnTweenStart);
    c.Method("OnTweenUpdate", &TweenReceiver::OnTweenUpdate);
    c.Method("OnTweenPing", &TweenReceiver::OnTweenPing);
}

void DARuzuvTests::RegisterTweenTestAssembly(Oxbind::AssemblyBuilder& assembly)
{
    assembly.Class<TweenReceiver>();
}

Ref<QuarnEngine::GameObject> TweenScene::MakeObject(const char* name, QuarnEngine::Vector3 scale)
{
    Ref<QuarnEngine::GameObject> object = Oxbind::New<QuarnEngine::GameObject>(System::String::New(name));
    object->get_transform()->set_localScale(scale);
    return object;
}

std::array<float, 3> TweenScene::ScaleOf(const Ref<QuarnEngine::GameObject>& object)
{
    return Components(object->get_transform()->get_localScale());
}

std::vector<std::string> TweenScene::LogStartingWith(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const std::string& message : LogMessages())
        if (message.compare(0, prefix.size(), prefix) == 0)
            found.push_back(message);
    return found;
}
