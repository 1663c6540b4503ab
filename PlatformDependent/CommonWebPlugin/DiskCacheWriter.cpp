/*
 * Writes a container's files into a temporary folder as their bytes arrive and, on success, moves
 * that folder into the cache as one entry. WriteChunk sorts bytes by the owner's directory, so the
 * directory has to be parsed before the chunks that hold file data. Finish verifies, adds the info
 * file, removes the old entry and moves the folder, in that order. Failures are reported through
 * the owner's error, and a folder that was not moved is deleted by the destructor.
 */
#include "PlatformDependent/CommonWebPlugin/DiskCacheWriter.h"

#include <cstdio>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/Verification.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

DiskCacheWriter::DiskCacheWriter(const std::string& url, int version) : m_URL(url), m_CacheVersion(version)
{
    m_TemporaryFolder = CachingManager::GetTempFolder();
    if (!m_TemporaryFolder.empty())
        m_LockFile.Open(AppendPathName(m_TemporaryFolder, "__lock"), File::kWritePermission, File::kSilentReturnOnOpenFail);
}

DiskCacheWriter::~DiskCacheWriter()
{
    // After a successful Finish the folder has moved away and there is nothing to delete.
    // Otherwise both files are closed first, since some platforms refuse to delete open files.
    if (!m_TemporaryFolder.empty() && IsDirectoryCreated(m_TemporaryFolder))
    {
        m_DataFile.Close();
        m_LockFile.Close();
        DeleteFileOrDirectory(m_TemporaryFolder);
    }
}

bool DiskCacheWriter::CheckSpace(FileStream& owner, unsigned long totalSize)
{
    Cache& cache = GetCachingManager().GetCurrentCache();
    // FreeSpace runs only when the room left is too small: with a maximum of 100, 90 used and 20
    // needed, it is asked for 20.
    if (cache.GetMaximumBytes() - cache.GetBytesUsed() < (long long)totalSize && !cache.FreeSpace((unsigned int)totalSize))
    {
        owner.SetError("Not enough space in cache to write file.");
        return false;
    }
    return true;
}

void DiskCacheWriter::WriteChunk(FileStream& owner, unsigned long position, const unsigned char* data, unsigned long length)
{
    // One open file at a time. A chunk may end one file and begin the next in any directory order,
    // or carry a whole file while another stays unfinished: the open file is then closed and
    // continued later, so one pass in directory order writes every part exactly once.
    const unsigned long long chunkEnd = (unsigned long long)position + length;
    Mutex::AutoLock lock(owner.GetDirectoryMutex());
    for (const FileStream::Data& file : owner.GetFiles())
    {
        // A file starting exactly at chunkEnd must pass. An empty file at 100 is created by the
        // chunk [50, 100), because the next chunk starts at 100 and the second test skips it.
        if (file.start > chunkEnd || position >= file.end)
            continue;
        if (file.name != m_CurrentFileName)
        {
            m_DataFile.Close();
            m_CurrentFileName.clear();
            // Decides the open mode: a file continued after another one was open must keep the
            // bytes it already has.
            const bool started = m_StartedFiles.count(file.name) != 0;
            if (m_TemporaryFolder.empty() || !m_DataFile.Open(AppendPathName(m_TemporaryFolder, file.name),
                                                              started ? File::kReadWritePermission : File::kWritePermission,
                                                              File::kSilentReturnOnOpenFail))
            {
                owner.SetError("Couldn't write to cache file!");
                continue;
            }
            m_CurrentFileName = file.name;
            m_StartedFiles.insert(file.name);
        }
        // For a file at [100, 400) and a chunk of 300 bytes at 250, filePosition is 150,
        // chunkPosition 0 and the piece 150. For the next file at [400, 600), they are 0, 150 and
        // 150. The overlap test above keeps these unsigned subtractions from wrapping.
        const unsigned long filePosition = position > file.start ? position - file.start : 0;
        const unsigned long chunkPosition = file.start > position ? file.start - position : 0;
        unsigned long piece = length - chunkPosition;
        if (piece > file.end - file.start - filePosition)
            piece = file.end - file.start - filePosition;
        if (piece > 0 && !m_DataFile.Write(int(filePosition), data + chunkPosition, int(piece)))
            owner.SetError("Couldn't write to cache file!");
        m_BytesWritten += (unsigned int)piece;
        // Closed as soon as its last byte is in, so that CheckWrittenCRC can reopen it for
        // reading. Empty files also end here.
        if (file.start + filePosition + piece >= file.end)
        {
            m_DataFile.Close();
            m_CurrentFileName.clear();
        }
    }
}

bool DiskCacheWriter::CheckWrittenCRC(FileStream& owner)
{
    // Cached files skip the in-memory check; the written bytes are read back in directory order.
    if (owner.GetExpectedCRC() == 0)
        return true;
    unsigned int crc = CRCBegin();
    std::vector<unsigned char> buffer(65536);
    {
        Mutex::AutoLock lock(owner.GetDirectoryMutex());
        for (const FileStream::Data& file : owner.GetFiles())
        {
            File in;
            const int size = int(file.end - file.start);
            // Empty files add nothing to the CRC and are not opened. One that cannot be opened
            // ends the walk, leaving its bytes out of the sum that is compared below.
            if (size > 0 && !in.Open(AppendPathName(m_TemporaryFolder, file.name), File::kReadPermission, File::kSilentReturnOnOpenFail))
                break;
            for (int at = 0; at < size;)
            {
                const int read = in.Read(at, buffer.data(), std::min(size - at, int(buffer.size())));
                if (read <= 0)
                    break;
                crc = CRCFeed(crc, buffer.data(), (unsigned long)read);
                at += read;
            }
            in.Close();
        }
    }
    crc = CRCDone(crc);
    if (crc == owner.GetExpectedCRC())
        return true;
    char text[160];
    snprintf(text, sizeof(text), "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
             owner.GetExpectedCRC(), crc);
    owner.SetError(text);
    return false;
}

void DiskCacheWriter::Finish(FileStream& owner)
{
    if (owner.HasError() || !CheckWrittenCRC(owner))
        return;
    Cache& cache = GetCachingManager().GetCurrentCache();
    cache.GetFolder("", true);
    std::vector<std::string> names;
    {
        // The names are copied so that the slow file work below runs without the directory mutex.
        Mutex::AutoLock lock(owner.GetDirectoryMutex());
        for (const FileStream::Data& file : owner.GetFiles())
            names.push_back(file.name);
    }
    // Written into the temporary folder, so it moves into the cache together with the data.
    const int infoSize = CachingManager::WriteInfoFile(m_TemporaryFolder, names);
    if (infoSize == 0)
    {
        owner.SetError("Couldn't write cache header file.");
        return;
    }
    m_BytesWritten += (unsigned int)infoSize;
    const std::string entry = cache.GetFolder(cache.URLToPath(m_URL, m_CacheVersion), false);
    // The old entry goes only now, after the CRC and the info file have succeeded.
    if (entry.empty() || (IsDirectoryCreated(entry) && !DeleteFileOrDirectory(entry)))
    {
        owner.SetError("Couldn't remove existing cached file.");
        return;
    }
    // The lock file is closed and removed before the move; otherwise it would end up in the cache
    // entry, and its open handle could block the move on some platforms.
    m_LockFile.Close();
    DeleteFileOrDirectory(AppendPathName(m_TemporaryFolder, "__lock"));
    if (!CachingManager::MoveTempFolder(m_TemporaryFolder, entry))
    {
        owner.SetError("Couldn't move cache data into place.");
        return;
    }
    for (const std::string& name : names)
        SetNoBackupFlag(AppendPathName(entry, name));
    printf_console("%s cached to %s\n", m_URL.c_str(), entry.c_str());
    // The recorded size counts the info file as well as the contained files.
    cache.AddToCache(entry, int(m_BytesWritten));
}

// Closes only the data file; the temporary folder and its lock stay until the destructor.
void DiskCacheWriter::Abort(FileStream&)
{
    // A failed or stopped download keeps the copy cached before it: the entry is replaced only
    // when a new one is complete (Finish).
    m_DataFile.Close();
}
