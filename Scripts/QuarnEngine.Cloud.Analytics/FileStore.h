// QuarnEngine.Cloud.Analytics.IFileStore and FileStore: a folder whose items are the files directly in
// it and whose sub-stores are its folders. Every file system failure is absorbed into an empty result,
// except a refused name in the writing operations and the listing of DeleteAll and Delete. Names are
// single path components: one holding "/" or naming "." or ".." is refused, so no item or sub-store
// lies outside its store's folder. Opening a store removes leftovers of writes that were cut short, once
// they are a minute old.
#pragma once

#include "Scripts/QuarnEngine.Cloud.Analytics/FileSystem.h"

namespace QuarnEngine::Cloud::Analytics
{
class IFileStore : public Oxbind::Interface
{
    OXBIND_INTERFACE(IFileStore)
public:
    virtual void PutItem(Ref<System::String> name, Ref<Array<uint8_t>> value) = 0;
    virtual void PutItem(Ref<System::String> name, Ref<Array<System::String>> value) = 0;
    virtual void PutItem(Ref<System::String> name, Ref<System::String> value) = 0;
    virtual Ref<Array<uint8_t>> GetItem(Ref<System::String> name) = 0;
    virtual Ref<Array<System::String>> GetStringItems(Ref<System::String> name) = 0;
    virtual Ref<System::String> GetStringItem(Ref<System::String> name) = 0;
    virtual void DeleteItem(Ref<System::String> name) = 0;
    virtual void DeleteSubStore(Ref<System::String> name) = 0;
    virtual void DeleteAll() = 0;
    virtual void Delete() = 0;
    virtual bool HasItem(Ref<System::String> name) = 0;
    virtual bool HasSubStore(Ref<System::String> name) = 0;
    virtual Ref<IFileStore> CreateSubFileStore(Ref<System::String> subPath) = 0;
    virtual Ref<Array<System::String>> GetSubStorePath() = 0;
    virtual Ref<System::String> GetCachePath() = 0;
    virtual Ref<System::String> GetStoreName() = 0;
};

class FileStore : public System::Object, public IFileStore
{
    OXBIND_CLASS(FileStore, System::Object)
public:
    FileStore(Ref<IFileSystem> fileSystem, Ref<System::String> cachePath);

    void PutItem(Ref<System::String> name, Ref<Array<uint8_t>> value) override;
    void PutItem(Ref<System::String> name, Ref<Array<System::String>> value) override;
    void PutItem(Ref<System::String> name, Ref<System::String> value) override;
    Ref<Array<uint8_t>> GetItem(Ref<System::String> name) override;
    Ref<Array<System::String>> GetStringItems(Ref<System::String> name) override;
    Ref<System::String> GetStringItem(Ref<System::String> name) override;
    void DeleteItem(Ref<System::String> name) override;
    void DeleteSubStore(Ref<System::String> name) override;
    void DeleteAll() override;
    void Delete() override;
    bool HasItem(Ref<System::String> name) override;
    bool HasSubStore(Ref<System::String> name) override;
    Ref<IFileStore> CreateSubFileStore(Ref<System::String> subPath) override;
    Ref<Array<System::String>> GetSubStorePath() override;
    Ref<System::String> GetCachePath() override;
    Ref<System::String> GetStoreName() override;

private:
    Ref<System::String> m_CachePath;
    Ref<IFileSystem> m_FileSystem;

    // The store path joined with `name`; ArgumentException for a name that is not one component.
    Ref<System::String> GetFullCachePath(Ref<System::String> name);
    void RemoveInterruptedWrites();
};
} // namespace QuarnEngine::Cloud::Analytics
