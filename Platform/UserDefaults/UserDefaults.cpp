/*
 * Keeps typed values in a map in memory and stores them as one binary file, read whole at
 * construction and replaced whole by later writes. Setters and Remove report real changes to
 * Changed, which counts them and wakes the writer thread if the instance has one. That thread and
 * Synchronize both end in Write, which copies the map, encodes it and swaps the file. m_Lock
 * guards the map and the counters; m_WriteLock admits one write at a time and is taken before
 * m_Lock. Comparing m_Changes with m_Taken and m_Saved tells what is still pending.
 */
#include "Platform/UserDefaults/UserDefaults.h"

#include "Platform/SearchPaths/SearchPaths.h"
#include "Platform/SearchPaths/WriterFiles.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Stored form, little-endian: "QUDF", uint32 version 1, uint32 entry count, then per entry (in key
// order) uint8 type, uint32 key length, key bytes and the value: int64, float64, a string as uint32
// length and bytes, a string list as uint32 count and strings.

const char* const kUserDefaultsFileName = "UserDefaults.dat";

// `type` decides which one of the other fields counts; the rest keep their defaults.
struct UserDefaults::Value
{
    ValueType type = kNoValue;
    int64_t integer = 0;
    double real = 0.0;
    std::string text;
    std::vector<std::string> list;
};

// Wrapping the map keeps it out of the header. Its sorted order is also the order of Keys and of
// the entries in the file.
struct UserDefaults::Table
{
    std::map<std::string, Value> values;
};

// Exists for instances built with a write delay; a null m_Writer means that changes wait for
// Synchronize. Its changing fields are guarded by m_Lock.
struct UserDefaults::Writer
{
    int64_t delay = 0;
    UserDefaultsClock* clock = nullptr;
    // Set when the constructor is given no clock; `clock` then points to this one.
    std::unique_ptr<UserDefaultsClock> ownClock;
    std::thread thread;
    // When the first change not taken by a write was made, or the last write failed.
    int64_t pendingSince = 0;
    // Once set it stays set, so a stopped instance never starts a thread again.
    bool stopping = false;
};

namespace
{
const char kMagic[4] = {'Q', 'U', 'D', 'F'};
const uint32_t kVersion = 1;

// Shifting fixes the byte order whatever the host uses: 258 is stored as 2, 1, 0, 0.
void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

void PutU64(std::string& out, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

void PutString(std::string& out, const std::string& s)
{
    PutU32(out, uint32_t(s.size()));
    out += s;
}

// Reads from a byte range; every read checks the bytes left first.
class Reader
{
public:
    // Keeps a reference and no copy, so the data must outlive the reader.
    Reader(const std::string& data) : m_Data(data), m_Pos(0) {}

    // m_Pos never passes the end, because the reads test this first, so the subtraction can't
    // wrap.
    size_t Left() const { return m_Data.size() - m_Pos; }
    bool U8(uint8_t* v)
    {
        if (Left() < 1)
            return false;
        *v = uint8_t(m_Data[m_Pos++]);
        return true;
    }
    bool U32(uint32_t* v)
    {
        if (Left() < 4)
            return false;
        *v = 0;
        // The cast to uint8_t comes first because char may be signed: a byte of 0xF0 would
        // otherwise spread ones over the higher bits.
        for (int i = 0; i < 4; ++i)
            *v |= uint32_t(uint8_t(m_Data[m_Pos++])) << (8 * i);
        return true;
    }
    bool U64(uint64_t* v)
    {
        if (Left() < 8)
            return false;
        *v = 0;
        for (int i = 0; i < 8; ++i)
            *v |= uint64_t(uint8_t(m_Data[m_Pos++])) << (8 * i);
        return true;
    }
    bool String(std::string* s)
    {
        uint32_t length;
        // Comparing with the bytes left, and not adding to m_Pos, avoids overflow and refuses a
        // huge length before anything is allocated.
        if (!U32(&length) || length > Left())
            return false;
        s->assign(m_Data, m_Pos, length);
        m_Pos += length;
        return true;
    }

private:
    const std::string& m_Data;
    size_t m_Pos;
};

// False means the data is damaged or of another version. `values` may then hold the entries read
// so far, so the caller must discard it.
bool Decode(const std::string& data, std::map<std::string, UserDefaults::Value>* values)
{
    // The header alone takes 12 bytes: four of magic, four of version and four of count.
    if (data.size() < 12 || std::memcmp(data.data(), kMagic, 4) != 0)
        return false;
    Reader in(data);
    uint32_t skip, version, count;
    // The first read only steps over the magic compared above.
    if (!in.U32(&skip) || !in.U32(&version) || version != kVersion || !in.U32(&count))
        return false;
    // Every entry takes at least a type byte, a key length and four value bytes.
    if (count > in.Left() / 9)
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t type;
        std::string key;
        // Encode writes from a map and can't repeat a key, so a repeated one counts as damage.
        if (!in.U8(&type) || !in.String(&key) || values->count(key) != 0)
            return false;
        UserDefaults::Value value;
        value.type = UserDefaults::ValueType(type);
        uint64_t bits;
        switch (type)
        {
            case UserDefaults::kIntegerValue:
                if (!in.U64(&bits))
                    return false;
                value.integer = int64_t(bits);
                break;
            case UserDefaults::kRealValue:
                if (!in.U64(&bits))
                    return false;
                std::memcpy(&value.real, &bits, sizeof bits);
                break;
            case UserDefaults::kStringValue:
                if (!in.String(&value.text))
                    return false;
                break;
            case UserDefaults::kStringListValue:
            {
                uint32_t items;
                // A string takes at least its four length bytes. With 40 bytes left, more than 10
                // items is impossible and is refused before the list is resized.
                if (!in.U32(&items) || items > in.Left() / 4)
                    return false;
                value.list.resize(items);
                for (std::string& item : value.list)
                    if (!in.String(&item))
                        return false;
                break;
            }
            // kNoValue is refused here along with unknown types.
            default:
                return false;
        }
        values->emplace(std::move(key), std::move(value));
    }
    // Bytes after the last entry count as damage too.
    return in.Left() == 0;
}

// Mirrors Decode field by field: a change of layout has to be made in both, with a new kVersion so
// that older files aren't misread.
std::string Encode(const std::map<std::string, UserDefaults::Value>& values)
{
    std::string out(kMagic, 4);
    PutU32(out, kVersion);
    PutU32(out, uint32_t(values.size()));
    for (const auto& [key, value] : values)
    {
        out.push_back(char(value.type));
        PutString(out, key);
        switch (value.type)
        {
            case UserDefaults::kIntegerValue: PutU64(out, uint64_t(value.integer)); break;
            case UserDefaults::kRealValue:
            {
                uint64_t bits;
                // Copying the bits keeps a NaN's payload and the sign of zero through a save and a
                // load.
                std::memcpy(&bits, &value.real, sizeof bits);
                PutU64(out, bits);
                break;
            }
            case UserDefaults::kStringValue: PutString(out, value.text); break;
            case UserDefaults::kStringListValue:
                PutU32(out, uint32_t(value.list.size()));
                for (const std::string& item : value.list)
                    PutString(out, item);
                break;
            case UserDefaults::kNoValue: break;
        }
    }
    return out;
}

// Whether the two would be stored as the same bytes: a real by its bits, so the same NaN is the same
// value and -0 is not 0.
bool IsSameStoredValue(const UserDefaults::Value& a, const UserDefaults::Value& b)
{
    if (a.type != b.type)
        return false;
    switch (a.type)
    {
        case UserDefaults::kIntegerValue: return a.integer == b.integer;
        case UserDefaults::kRealValue: return std::memcmp(&a.real, &b.real, sizeof a.real) == 0;
        case UserDefaults::kStringValue: return a.text == b.text;
        case UserDefaults::kStringListValue: return a.list == b.list;
        case UserDefaults::kNoValue: return false;
    }
    return false;
}

// 0: read whole; ENOENT or ENOTDIR: no file; another errno: could not be read.
int ReadWholeFile(const std::string& path, std::string* data)
{
    // Bytes are appended to `data`, so the caller passes an empty string and ignores it on an
    // error.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat info;
    // Anything but a regular file yields EISDIR, which Load treats as unreadable and not as
    // absent, so it won't be replaced.
    int error = fstat(fd, &info) != 0 ? errno : !S_ISREG(info.st_mode) ? EISDIR : 0;
    if (error != 0)
    {
        close(fd);
        return error;
    }
    char buffer[16384];
    for (;;)
    {
        ssize_t n = read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data came; it is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            // errno is saved first because close may change it.
            int error = errno;
            close(fd);
            return error;
        }
        if (n == 0)
            break;
        data->append(buffer, size_t(n));
    }
    close(fd);
    return 0;
}

// Creates the folder and its parents.
bool MakeFolders(const std::string& folder)
{
    if (folder.empty())
        return true;
    // The search starts at 1 to skip a leading slash: \"/a/b\" makes \"/a\" and then \"/a/b\". The
    // last round finds no slash and takes the whole path.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1))
    {
        std::string part = folder.substr(0, slash);
        // EEXIST is expected for parents already there, or made meanwhile by another process.
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

// Empty for a bare file name and for a file directly under the root, since neither needs a folder
// made.
std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// The folder to flush after a rename in it.
std::string FolderToFlush(const std::string& path)
{
    // Unlike FolderOf this must name a folder that can be opened: \"x.dat\" gives \".\",
    // \"/x.dat\" gives \"/\".
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Writes the bytes to a temporary file beside the path, flushes them to the device and renames the
// file over the path: 0, or the reason, with the temporary file removed.
int ReplaceFile(const std::string& path, const std::string& data)
{
    if (!MakeFolders(FolderOf(path)))
        return errno;
    std::string temporary;
    const int fd = CreateWriterTemporaryFile(path, &temporary, 0644);
    if (fd < 0)
        return errno;
    int error = WriteAllTo(fd, data.data(), data.size());
    // The flush has to precede the rename; otherwise a power loss could leave the final name on a
    // file whose contents never reached the device.
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    // The descriptor is closed even after a failure, but the first error is the one kept.
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0)
    {
        unlink(temporary.c_str());
        return error;
    }
    // The rename reaches the device with its folder.
    const int folder = open(FolderToFlush(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure from here on isn't returned, because the new file already stands under the final
    // name.
    if (folder >= 0)
    {
        fsync(folder);
        close(folder);
    }
    return 0;
}

class SteadyClock final : public UserDefaultsClock
{
public:
    int64_t Now() override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void Wait(std::unique_lock<std::mutex>& lock, int64_t deadline) override
    {
        // kNever has its own branch, so the largest int64 is never turned into a time point.
        // Either wait may wake early, which is why RunWriter tests its conditions again.
        if (deadline == kNever)
            m_Wake.wait(lock);
        else
            m_Wake.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(deadline)));
    }
    void Wake() override { m_Wake.notify_all(); }

private:
    std::condition_variable m_Wake;
};

std::atomic<UserDefaultsReporter> s_Reporter{nullptr};

void Report(const std::string& message)
{
    // The pointer is loaded once, so a reporter exchanged at the same moment can't turn null
    // between the test and the call.
    if (UserDefaultsReporter reporter = s_Reporter.load())
        reporter(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

// A free name beside the damaged file, so that an earlier damaged copy is not replaced either.
std::string AsideName(const std::string& path)
{
    std::string name = path + ".damaged";
    // The first free name wins: when \"x.damaged\" exists, \"x.damaged.2\" is tried next.
    for (int n = 2; access(name.c_str(), F_OK) == 0 && n < 1000; ++n)
        name = path + ".damaged." + std::to_string(n);
    return name;
}
} // namespace

void SetUserDefaultsReporter(UserDefaultsReporter reporter)
{
    s_Reporter.store(reporter);
}

UserDefaults::UserDefaults(const std::string& path)
    : m_Path(path), m_Values(new Table), m_Changes(0), m_Saved(0), m_Taken(0), m_LoadErrorTaken(false), m_Writable(true)
{
    Load();
}

// Loading is finished before the writer is set up, and no thread starts until the first change.
UserDefaults::UserDefaults(const std::string& path, int64_t writeDelayNs, UserDefaultsClock* clock) : UserDefaults(path)
{
    m_Writer.reset(new Writer);
    m_Writer->delay = writeDelayNs;
    if (clock == nullptr)
        m_Writer->ownClock.reset(clock = new SteadyClock);
    m_Writer->clock = clock;
}

std::string UserDefaults::TakeLoadError()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_LoadErrorTaken)
        return std::string();
    // Set even when there was no error; the load runs in the constructor, so none can turn up
    // later.
    m_LoadErrorTaken = true;
    return m_LoadError;
}

UserDefaults::~UserDefaults()
{
    // The thread uses this object's members and has to be joined before they are destroyed.
    StopPeriodicWrites();
}

void UserDefaults::StopPeriodicWrites()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (!m_Writer || m_Writer->stopping)
            return;
        m_Writer->stopping = true;
        m_Writer->clock->Wake();
        // The thread is moved out under the lock and joined after it is released, because the
        // writer needs m_Lock to see `stopping` and leave. Called on the writer thread itself,
        // this would be a thread joining itself.
        thread = std::move(m_Writer->thread);
    }
    if (thread.joinable())
        thread.join();
}

bool UserDefaults::WritesPeriodically() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Writer && !m_Writer->stopping;
}

void UserDefaults::Changed()
{
    // Equal counts mean nothing was pending, so this change starts the delay. Later ones don't
    // extend it: with a delay of 1 s, changes at 0 s and 0.4 s are both written at about 1 s.
    if (m_Writer && m_Changes == m_Taken)
        m_Writer->pendingSince = m_Writer->clock->Now();
    ++m_Changes;
    if (!m_Writer || m_Writer->stopping)
        return;
    // The new thread first blocks on m_Lock, which the caller still holds, so it starts with this
    // change counted.
    if (!m_Writer->thread.joinable())
        m_Writer->thread = std::thread(&UserDefaults::RunWriter, this);
    m_Writer->clock->Wake();
}

// Body of the writer thread. It holds m_Lock except while waiting or writing, and works out its
// state afresh after every wake.
void UserDefaults::RunWriter()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    Writer& writer = *m_Writer;
    while (!writer.stopping)
    {
        // Everything has been taken, perhaps by a Synchronize, so there is no deadline until
        // Changed or a failed write wakes the thread.
        if (m_Changes == m_Taken)
        {
            writer.clock->Wait(lock, UserDefaultsClock::kNever);
            continue;
        }
        const int64_t due = writer.pendingSince + writer.delay;
        if (writer.clock->Now() < due)
        {
            writer.clock->Wait(lock, due);
            continue;
        }
        // Write takes m_WriteLock and then m_Lock; keeping m_Lock here would deadlock.
        lock.unlock();
        Write();
        lock.lock();
    }
}

// Runs from the constructor, before another thread can know the object, and so takes no lock.
void UserDefaults::Load()
{
    std::string data;
    int error = ReadWholeFile(m_Path, &data);
    // No file (nor a folder that could hold one): nothing to load.
    if (error == ENOENT || error == ENOTDIR)
        return;
    if (error != 0)
    {
        m_LoadError = "The user defaults file '" + m_Path + "' could not be read: " + std::strerror(error);
        // Values that could not be read must not be replaced.
        m_Writable = false;
        return;
    }
    // Decoding goes into a local map, so a file damaged halfway leaves no values behind.
    std::map<std::string, Value> values;
    if (Decode(data, &values))
    {
        m_Values->values.swap(values);
        return;
    }
    // Keep the damaged file for inspection; the next write starts a fresh one.
    const std::string aside = AsideName(m_Path);
    if (rename(m_Path.c_str(), aside.c_str()) == 0)
        m_LoadError = "The user defaults file '" + m_Path + "' is damaged; its values are ignored and the file was moved to '" +
                      aside + "'.";
    else
    {
        m_LoadError = "The user defaults file '" + m_Path + "' is damaged and could not be moved aside (" +
                      std::strerror(errno) + "); its values are ignored.";
        // Never overwrite what could not be moved.
        m_Writable = false;
    }
}

UserDefaults::ValueType UserDefaults::GetType(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    auto it = m_Values->values.find(key);
    return it == m_Values->values.end() ? kNoValue : it->second.type;
}

// The pointer leads into the map and is good only while the caller keeps m_Lock; the getters copy
// the value out before releasing it.
const UserDefaults::Value* UserDefaults::Find(const std::string& key, ValueType type) const
{
    auto it = m_Values->values.find(key);
    return it != m_Values->values.end() && it->second.type == type ? &it->second : nullptr;
}

bool UserDefaults::GetInteger(const std::string& key, int64_t* value) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const Value* found = Find(key, kIntegerValue);
    if (found != nullptr)
        *value = found->integer;
    return found != nullptr;
}

bool UserDefaults::GetReal(const std::string& key, double* value) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const Value* found = Find(key, kRealValue);
    if (found != nullptr)
        *value = found->real;
    return found != nullptr;
}

bool UserDefaults::GetString(const std::string& key, std::string* value) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const Value* found = Find(key, kStringValue);
    if (found != nullptr)
        *value = found->text;
    return found != nullptr;
}

bool UserDefaults::GetStringList(const std::string& key, std::vector<std::string>* value) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const Value* found = Find(key, kStringListValue);
    if (found != nullptr)
        *value = found->list;
    return found != nullptr;
}

void UserDefaults::Put(const std::string& key, Value&& value)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // A missing key gets a fresh kNoValue entry here. Its type differs from any a setter passes,
    // so the first store always counts as a change, even of 0 or an empty string.
    Value& held = m_Values->values[key];
    // The value held already is no change: a setting kept in step every frame starts no write.
    if (IsSameStoredValue(held, value))
        return;
    held = std::move(value);
    Changed();
}

void UserDefaults::SetInteger(const std::string& key, int64_t v)
{
    Value value;
    value.type = kIntegerValue;
    value.integer = v;
    Put(key, std::move(value));
}

void UserDefaults::SetReal(const std::string& key, double v)
{
    Value value;
    value.type = kRealValue;
    value.real = v;
    Put(key, std::move(value));
}

void UserDefaults::SetString(const std::string& key, const std::string& v)
{
    Value value;
    value.type = kStringValue;
    value.text = v;
    Put(key, std::move(value));
}

void UserDefaults::SetStringList(const std::string& key, const std::vector<std::string>& v)
{
    Value value;
    value.type = kStringListValue;
    value.list = v;
    Put(key, std::move(value));
}

std::vector<std::string> UserDefaults::Keys() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::vector<std::string> keys;
    keys.reserve(m_Values->values.size());
    for (const auto& entry : m_Values->values)
        keys.push_back(entry.first);
    return keys;
}

void UserDefaults::Remove(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Removing a key that isn't there changes nothing and starts no write.
    if (m_Values->values.erase(key) != 0)
        Changed();
}

bool UserDefaults::Synchronize()
{
    return Write();
}

std::string UserDefaults::GetSyncError() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_SyncError;
}

bool UserDefaults::HasUnsavedChanges() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Changes != m_Saved;
}

bool UserDefaults::Write()
{
    std::unique_lock<std::mutex> serial(m_WriteLock);
    // The values are copied under the lock and written without it: reads and changes never wait for
    // the device.
    std::map<std::string, Value> snapshot;
    uint64_t taken = 0;
    std::string refusal;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Nothing differs from the file. This also covers a caller that waited on m_WriteLock
        // while another write stored its changes.
        if (m_Changes == m_Saved)
            return true;
        if (m_Path.empty())
            refusal = "The user defaults have no file to be written to.";
        else if (!m_Writable)
            refusal = "The user defaults could not be written to '" + m_Path + "': the file there could not be loaded and is kept.";
        snapshot = m_Values->values;
        // Remembers which changes the snapshot holds. If it is 5 and a sixth change comes during
        // the write, m_Saved becomes 5 while m_Changes is 6, and the sixth stays pending.
        taken = m_Taken = m_Changes;
    }
    const int error = refusal.empty() ? ReplaceFile(m_Path, Encode(snapshot)) : 0;
    std::string report;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (refusal.empty() && error == 0)
        {
            m_Saved = taken;
            m_SyncError.clear();
            m_ReportedError.clear();
            return true;
        }
        // On a refusal m_Saved stays behind, so Synchronize keeps returning false although no file
        // was touched.
        m_SyncError = refusal.empty() ? "The user defaults could not be written to '" + m_Path + "': " + std::strerror(error) : refusal;
        // A failed write is tried again a delay later; a refusal stays one until the next change.
        if (refusal.empty() && m_Writer)
        {
            // Going back to m_Saved makes the changes pending again: with 5 changes and 3 saved,
            // m_Taken drops from 5 to 3 and the writer sees work. Restarting pendingSince puts a
            // full delay before the next try.
            m_Taken = m_Saved;
            m_Writer->pendingSince = m_Writer->clock->Now();
            m_Writer->clock->Wake();
        }
        // A fault repeated with the same text is reported once; a different text, or the same one
        // after a successful write, is reported again.
        if (m_SyncError != m_ReportedError)
            report = m_ReportedError = m_SyncError;
    }
    // Both locks are free when the reporter runs, so it may read this object or change values in
    // it.
    serial.unlock();
    if (!report.empty())
        Report(report);
    return false;
}

namespace
{
std::mutex gStandardLock;
std::unique_ptr<UserDefaults> gStandard;
} // namespace

// The reference is good until ResetStandardUserDefaults destroys the instance.
UserDefaults& StandardUserDefaults()
{
    std::lock_guard<std::mutex> lock(gStandardLock);
    if (!gStandard)
    {
        std::string folder = SearchPathForDirectory(kSearchPathDocumentDirectory);
        // Without a folder the path is empty: nothing is loaded, values live in memory and Write
        // refuses.
        gStandard.reset(new UserDefaults(folder.empty() ? std::string() : folder + "/" + kUserDefaultsFileName, kUserDefaultsWriteDelayNs));
    }
    return *gStandard;
}

void ResetStandardUserDefaults()
{
    // Declared outside the block so that the instance is destroyed after gStandardLock is
    // released. Its destructor waits for the writer, whose reporter may itself call a function
    // that takes this lock.
    std::unique_ptr<UserDefaults> forgotten;
    {
        std::lock_guard<std::mutex> lock(gStandardLock);
        forgotten = std::move(gStandard);
    }
}

// An instance that was never used isn't created just to be saved. The pointer is used after the
// lock is released, so a reset must not run at the same time.
void EndStandardUserDefaultsWrites()
{
    UserDefaults* standard = nullptr;
    {
        std::lock_guard<std::mutex> lock(gStandardLock);
        standard = gStandard.get();
    }
    if (standard == nullptr)
        return;
    // The thread ends first, then the last write picks up whatever it left. Later changes reach
    // the file only through Synchronize.
    standard->StopPeriodicWrites();
    standard->Synchronize();
}

bool StandardUserDefaultsWriteFailed()
{
    std::lock_guard<std::mutex> lock(gStandardLock);
    // Takes m_Lock inside gStandardLock, so code holding an instance's m_Lock must not ask for
    // gStandardLock.
    return gStandard && !gStandard->GetSyncError().empty();
}
