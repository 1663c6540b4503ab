/*
 * Keeps linked GL programs on disk so that they can be loaded again by a name derived from their
 * sources and the driver. InitBinaryShadersSupportGLES has to succeed first: it sets the folder
 * pointer that path building depends on, and without it paths come back empty and writing or
 * deleting them does nothing. Reading checks the file's size and removes a file it cannot read in
 * full, while writing publishes only complete files.
 */
#include "Runtime/GfxDevice/opengles/BinaryShadersGLES.h"

#include "Runtime/File/ApplicationSpecificPersistentDataPath.h"
#include "Runtime/GfxDevice/opengles/ExtFuncGLES.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/Utilities/PlatformInfo.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char* g_ShaderCachePathGLES = nullptr;

namespace
{
std::string& CacheFolder()
{
    static std::string folder;
    return folder;
}

const char* DriverString(unsigned name)
{
    // A missing string becomes empty, so the strstr and strlen calls on the result never receive
    // null.
    const char* value = gles::GetGLString(name);
    return value ? value : "";
}

// Each field with its length first, so no two field lists give the same bytes.
void AppendField(std::string& key, const void* data, size_t length)
{
    const uint64_t size = length;
    key.append(reinterpret_cast<const char*>(&size), sizeof(size));
    key.append(static_cast<const char*>(data), length);
}

bool WriteAll(int fd, const void* data, size_t length)
{
    // A write may take only part of the data, so the loop advances by what was accepted. An
    // interrupted call is retried; a result of 0 counts as failure, which keeps the loop from
    // spinning.
    const char* bytes = static_cast<const char*>(data);
    while (length > 0)
    {
        const ssize_t written = write(fd, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        length -= size_t(written);
    }
    return true;
}
} // namespace

bool InitBinaryShadersSupportGLES()
{
    // Cleared first, so each early return leaves the cache off, and no pointer into the folder
    // string is left when that string is reassigned below.
    g_ShaderCachePathGLES = nullptr;
    const char* renderer = DriverString(GL_RENDERER);
    if (strstr(renderer, "Immersion") || strstr(renderer, "GC1000"))
        return false;
    if (!gExtFuncGLES || !gExtFuncGLES->glGetProgramBinary || !gExtFuncGLES->glProgramBinary)
        return false;
    // Starts at 0, so a query that writes nothing counts as no supported format.
    int formats = 0;
    gles::GetGLInteger(GL_NUM_PROGRAM_BINARY_FORMATS_OES, &formats);
    if (formats <= 0)
        return false;

    // Without a temporary cache folder of the application there is nowhere private to keep binaries.
    const std::string base = GetTemporaryCachePathApplicationSpecific();
    if (base.empty())
        return false;
    std::string& folder = CacheFolder();
    folder = base + "/QuarnShaderCache/";
    struct stat info;
    if (stat(folder.c_str(), &info) != 0 && mkdir(folder.c_str(), 0700) != 0)
        return false;
    // Checked again because the first stat also succeeds for a plain file of that name.
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // Points into the static string, so it stays valid only while that string is unchanged.
    g_ShaderCachePathGLES = folder.c_str();
    return true;
}

std::string GetBinaryProgramPathGLES(const std::string& vertexText, const std::string& fragmentText, int fogIndex)
{
    if (!g_ShaderCachePathGLES)
        return std::string();
    std::string key;
    key.reserve(vertexText.size() + fragmentText.size() + 256);
    AppendField(key, vertexText.data(), vertexText.size());
    AppendField(key, fragmentText.data(), fragmentText.size());
    const int32_t fog = fogIndex;
    AppendField(key, &fog, sizeof(fog));
    // With the driver's strings in the key, a driver update leads to new file names instead of
    // loading binaries made by the old driver.
    const char* renderer = DriverString(GL_RENDERER);
    AppendField(key, renderer, strlen(renderer));
    const char* version = DriverString(GL_VERSION);
    AppendField(key, version, strlen(version));

    uint8_t digest[16];
    ComputeMD5Hash(key.data(), key.size(), digest);
    char name[33];
    // Each byte gives two digits plus a terminator that the next round overwrites: byte 1 with
    // value 0x0a puts "0a" at positions 2 and 3. The last terminator lands in name[32].
    for (int i = 0; i < 16; ++i)
        snprintf(name + 2 * i, 3, "%02x", digest[i]);
    return std::string(g_ShaderCachePathGLES) + name;
}

bool ReadBinaryProgramGLES(const std::string& path, uint32_t* format, std::vector<uint8_t>* binary)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bool ok = fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? ftell(file) : -1;
    // The upper bound exists because GL takes the binary's length as a signed int. A file of
    // exactly 4 bytes passes and yields an empty binary.
    ok = ok && size >= long(sizeof(uint32_t)) && size - long(sizeof(uint32_t)) <= long(INT_MAX) &&
         fseek(file, 0, SEEK_SET) == 0;
    if (ok)
    {
        binary->resize(size_t(size) - sizeof(uint32_t));
        // Reading the whole binary as one item makes a short read return 0, so a truncated result
        // is never reported as success.
        ok = fread(format, sizeof(uint32_t), 1, file) == 1 &&
             (binary->empty() || fread(binary->data(), binary->size(), 1, file) == 1);
    }
    fclose(file);
    if (!ok)
        DeleteBinaryProgramGLES(path);
    return ok;
}

void WriteBinaryProgramGLES(const std::string& path, uint32_t format, const void* binary, size_t length)
{
    if (path.empty())
        return;
    // The temporary file lies in the same folder, so rename can replace the target in one step and
    // a reader sees either the old file or the whole new one.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return;
    const bool written = WriteAll(fd, &format, sizeof(format)) && WriteAll(fd, binary, length);
    // Close runs even after a failed write, and its result counts because some write errors only
    // surface there.
    const bool closed = close(fd) == 0;
    if (!written || !closed || rename(temporary.c_str(), path.c_str()) != 0)
        unlink(temporary.c_str());
}

void DeleteBinaryProgramGLES(const std::string& path)
{
    if (!path.empty())
        unlink(path.c_str());
}
