// Saving a file so that at every moment it is wholly the old file or wholly
// the new one, and so that a save stopped part way (a crash, kill -9, a power
// cut) leaves no temporary file behind.
#include "platform/core/Exceptions.h"
#include "platform/core/Services.h"
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::atomic<bool> unnamedAllowed{true};
std::atomic<void (*)(TAtomicSaveStep)> stepHook{nullptr};

void Reached(TAtomicSaveStep step)
{
    if (auto hook = stepHook.load())
        hook(step);
}

// The file a name stands for: a symbolic link is followed (a chain of them too)
// so that the link stays and its target gets the new text.
std::string LinkTarget(const std::string &path)
{
    std::string target = path;
    for (int depth = 0; depth < 40; ++depth) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(target, ec)))
            return target;
        fs::path next = fs::read_symlink(target, ec);
        if (ec)
            return target;
        target = next.is_absolute() ? next.string() : (fs::path(target).parent_path() / next).string();
    }
    throw EFCreateError(CannotCreateFileText(path, ELOOP), ELOOP);
}

// A file that exists and has no write permission is refused: replacing it
// through a rename would ignore its mode.
void CheckWritable(const std::string &path, const std::string &shownName)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0)
        throw EFCreateError(CannotCreateFileText(shownName, EACCES), EACCES);
}

// A temporary file of "name" is ".<name>." with six letters or digits and
// ".tarvold-save" after them: a name no file of the user's has by chance, so
// clearing leftovers never takes one of the user's files. A long name is cut
// (at a character's start) so that the whole stays a valid file name.
constexpr size_t kTailLength = 6;
constexpr std::string_view kTemporaryMark = ".tarvold-save";

// The start of a name, at most `room` bytes, cut at a character's start.
std::string CutName(const std::string &name, size_t room)
{
    size_t kept = std::min(name.size(), room);
    while (kept > 0 && kept < name.size() && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80)
        --kept;  // not inside a character
    return name.substr(0, kept);
}

std::string TemporaryPrefix(const std::string &name)
{
    return "." + CutName(name, NAME_MAX - 2 - kTailLength - kTemporaryMark.size()) + ".";
}

// Whether `candidate` is `prefix`, six letters or digits and `mark`.
bool IsNamedFrom(std::string_view candidate, std::string_view prefix, std::string_view mark)
{
    if (candidate.size() != prefix.size() + kTailLength + mark.size() || !candidate.starts_with(prefix) ||
        !candidate.ends_with(mark))
        return false;
    const std::string_view tail = candidate.substr(prefix.size(), kTailLength);
    return std::all_of(tail.begin(), tail.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

bool IsTemporaryFileOf(std::string_view candidate, const std::string &name)
{
    return IsNamedFrom(candidate, TemporaryPrefix(name), kTemporaryMark);
}

// A copy of a file's old bytes kept by a save in place is named
// "<name>.<key>.XXXXXX.kept": the file's name (cut to fit) for the person,
// and a key made from its whole path (its real path, links followed), so
// that files of one name in different folders keep their copies apart.
constexpr std::string_view kKeptMark = ".kept";
constexpr size_t kKeyLength = 16;

std::string KeptCopyPrefix(const std::string &path)
{
    std::string real = ExpandFileName(path);
    if (char *resolved = ::realpath(path.c_str(), nullptr)) {
        real = resolved;
        std::free(resolved);
    }
    const std::string key = LowerCase(IntToHex(DigestOf(real).value, static_cast<int>(kKeyLength)));
    const size_t room = NAME_MAX - 2 - kKeyLength - kTailLength - kKeptMark.size();
    return CutName(ExtractFileName(real), room) + "." + key + ".";
}

std::string KeptCopiesFolder() { return UserFolder("XDG_CACHE_HOME", "/.cache") + "tarvold/"; }

// Six letters or digits drawn at random; a name already taken is tried
// again with others.
std::string RandomTail()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof letters - 2);
    std::string tail;
    for (size_t i = 0; i < kTailLength; ++i)
        tail += letters[pick(random)];
    return tail;
}

// fsync, again where a signal (a child process of the toolkit's ending, say)
// cut the wait short: that is no failure of the file. 0 or the error.
int SyncFile(int fd)
{
    int synced;
    do
        synced = ::fsync(fd);
    while (synced != 0 && errno == EINTR);
    return synced == 0 ? 0 : errno;
}

bool SameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `name` still stands for the file open as `fd`.
bool StillNamed(int fd, const std::string &name)
{
    struct stat opened, named;
    return ::fstat(fd, &opened) == 0 && ::lstat(name.c_str(), &named) == 0 && SameFile(opened, named);
}

// A temporary file is a plain file of ours. It has the permissions of the
// file it replaces from its flush on, so they tell nothing.
bool IsOwnTemporaryFile(const struct stat &file) { return S_ISREG(file.st_mode) && file.st_uid == ::geteuid(); }

// Calls `found` (the folder's descriptor, the name, its stat) for each plain
// file of the user's in `folder` whose name `matches` and that no live writer
// holds: a writer keeps its temporary file and the copy it keeps locked while
// it lives, so a save going on beside this one keeps its files. The file is
// held meanwhile.
template <typename M, typename F>
void ForEachUnheldFile(const std::string &folder, M &&matches, F &&found)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        if (!matches(std::string_view(entry->d_name)))
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened, named;
        if (::fstat(fd, &opened) == 0 && IsOwnTemporaryFile(opened) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(opened, named))
            found(dirFd, entry->d_name, opened);
        ::close(fd);
    }
    ::closedir(dir);
}

// Removes the temporary files that earlier saves of "name" left in the folder
// when they were stopped.
void RemoveLeftoverTemporaryFiles(const std::string &folder, const std::string &name)
{
    ForEachUnheldFile(
        folder, [&](std::string_view entry) { return IsTemporaryFileOf(entry, name); },
        [](int dirFd, const char *entry, const struct stat &) { ::unlinkat(dirFd, entry, 0); });
}

// Removes the copies that earlier saves in place kept of the file at `path`,
// once a save of it has succeeded: the file is whole again.
void RemoveKeptCopiesOf(const std::string &path)
{
    const std::string prefix = KeptCopyPrefix(path);
    ForEachUnheldFile(
        KeptCopiesFolder(), [&](std::string_view entry) { return IsNamedFrom(entry, prefix, kKeptMark); },
        [](int dirFd, const char *entry, const struct stat &) { ::unlinkat(dirFd, entry, 0); });
}

// A file in the folder that has no name yet, or -1 where the file system (or
// a test) cannot make one. Naming it later goes through /proc.
int OpenUnnamedFile(const std::string &folder)
{
    if (!unnamedAllowed.load() || ::access("/proc/self/fd", X_OK) != 0)
        return -1;
    // Readable too: a rename refused at the end sends its bytes into the file itself.
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::flock(fd, LOCK_EX);
    return fd;
}

// A file named from the start, locked, or -1 with errno set. Another save's
// clearing may have taken it for a leftover before the lock was had: then
// another is made.
int CreateNamedFile(const std::string &prefix, std::string &name, std::string_view mark = kTemporaryMark)
{
    const std::string pattern = prefix + std::string(kTailLength, 'X') + std::string(mark);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const int fd = ::mkostemps(buffer.data(), static_cast<int>(mark.size()), O_CLOEXEC);
        if (fd < 0)
            return -1;
        ::flock(fd, LOCK_EX);
        if (StillNamed(fd, buffer.data())) {
            name = buffer.data();
            return fd;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// Flushes the folder's entries, so that a rename in it outlives a power cut.
// 0 or the error; a file system that cannot flush a folder is no failure.
int SyncFolder(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int err = SyncFile(fd);
    ::close(fd);
    return err == EINVAL ? 0 : err;
}

// The new file gets the owner, group and permissions of the file it replaces
// (a file shared with a group stays writable by the group once another
// member saved it); a new file gets the usual permissions. Only the owner's
// group can be kept where the owner cannot be given away, and nothing where
// neither can. The mode comes after the owner, which may clear set-id bits.
void TakeOverOwnerAndMode(int fd, const std::string &replaced)
{
    struct stat st;
    mode_t mode = 0666;
    if (::stat(replaced.c_str(), &st) == 0) {
        if (::fchown(fd, st.st_uid, st.st_gid) != 0 && errno == EPERM)
            (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    ::fchmod(fd, mode);
}

// A file descriptor closed with its scope.
struct TOpenFile {
    explicit TOpenFile(int opened) : fd(opened) {}
    ~TOpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
    TOpenFile(const TOpenFile &) = delete;
    TOpenFile &operator=(const TOpenFile &) = delete;
    // The descriptor, no longer closed with the scope.
    int Release() { return std::exchange(fd, -1); }
    int fd;
};

TFileStamp StampOf(const struct stat &st)
{
    TFileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::int64_t>(st.st_size);
    stamp.modifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    return stamp;
}

// Closes the file just written and gives its stamp, taken from its name once
// it is closed (a shared file system may set the modification time at close),
// or from the open file where the name no longer stands for it. The data is on
// disk: what closing reports no longer concerns it.
std::optional<TFileStamp> CloseAndStamp(int &fd, const std::string &path)
{
    struct stat opened, named;
    const bool known = ::fstat(fd, &opened) == 0;
    ::close(fd);
    fd = -1;
    if (!known)
        return std::nullopt;
    if (::stat(path.c_str(), &named) == 0 && SameFile(opened, named))
        return StampOf(named);
    return StampOf(opened);
}

// A file the folder takes no new file beside, that may be written itself: a
// plain file this user can read (its old bytes are kept first) and write.
bool WritableInPlace(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK | W_OK) == 0;
}

// Writes all of `bytes` at `offset`; 0 or the error.
int WriteAt(int fd, std::string_view bytes, off_t offset)
{
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + written, bytes.size() - written,
                                   offset + static_cast<off_t>(written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        written += static_cast<size_t>(n);
    }
    return 0;
}

// The whole content of an open file, read from its start; false with errno set.
bool ReadWhole(int fd, std::string &bytes)
{
    bytes.clear();
    char buffer[1 << 16];
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        bytes.append(buffer, static_cast<size_t>(n));
        offset += n;
    }
}

// The file's bytes at `fd`, from its start, as long as `bytes`, on disk; 0 or the error.
int ReplaceContent(int fd, std::string_view bytes)
{
    if (const int err = WriteAt(fd, bytes, 0))
        return err;
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
        return errno;
    return SyncFile(fd);
}

// Makes `folder` (absolute, with a trailing "/") and the folders above it that
// are missing, for the user alone, each flushed into the folder holding it so
// that it outlives a power cut with the file put in it; 0 or the error.
int MakeFoldersOnDisk(const std::string &folder)
{
    std::vector<fs::path> missing;
    fs::path at = fs::path(folder).parent_path();  // the trailing "/" off
    struct stat st;
    while (::stat(at.c_str(), &st) != 0) {
        if (errno != ENOENT || at == at.parent_path())
            return errno;
        missing.push_back(at);
        at = at.parent_path();
    }
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    for (auto made = missing.rbegin(); made != missing.rend(); ++made) {
        if (::mkdir(made->c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (const int err = SyncFolder(made->parent_path().string()))
            return err;
    }
    return 0;
}

// Gives the unnamed file `fd` a name: `prefix`, six letters or digits drawn
// at random, then `mark`; 0 or the error.
int LinkUnnamedFile(int fd, const std::string &prefix, std::string_view mark, std::string &name)
{
    const std::string opened = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = prefix + RandomTail() + std::string(mark);
        int linked = ::linkat(AT_FDCWD, opened.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno != EEXIST)
            linked = ::linkat(fd, "", AT_FDCWD, candidate.c_str(), AT_EMPTY_PATH);
        if (linked == 0) {
            name = candidate;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

// Keeps `bytes`, the old content of the file `path`, in a new file of the
// per-user cache folder, flushed with its folder entry: its name goes to
// `name`, and the file is returned open and locked, for the save to hold
// until it is over. The copy has no name until it is whole and on disk,
// where the file system allows, so that a save stopped while keeping leaves
// no half copy to be taken for the old bytes; else it is named from the start.
int KeepOldBytes(const std::string &path, std::string_view bytes, std::string &name)
{
    const std::string folder = KeptCopiesFolder();
    auto refuse = [&](int err) {
        throw EFKeepOldContentsError("ファイル \"" + path + "\" の保存前の内容をフォルダ \"" + folder + "\" に残せません。"
                                         + std::strerror(err),
                                     err, folder);
    };
    if (AbsoluteFolderIn("XDG_CACHE_HOME").empty() && AbsoluteFolderIn("HOME").empty())
        refuse(ENOENT);  // neither the cache folder nor the home folder is known
    if (const int err = MakeFoldersOnDisk(folder))
        refuse(err);
    const std::string prefix = folder + KeptCopyPrefix(path);
    // A file of the user's alone.
    TOpenFile copy(OpenUnnamedFile(folder));
    const bool unnamed = copy.fd >= 0;
    if (!unnamed)
        copy.fd = CreateNamedFile(prefix, name, kKeptMark);
    if (copy.fd < 0)
        refuse(errno);
    int err = WriteAt(copy.fd, bytes, 0);
    if (err == 0)
        err = SyncFile(copy.fd);
    if (err == 0 && unnamed) {
        Reached(TAtomicSaveStep::KeptUnnamed);
        err = LinkUnnamedFile(copy.fd, prefix, kKeptMark, name);
    }
    if (err == 0)
        err = SyncFolder(folder);
    if (err != 0) {
        if (!name.empty())
            ::unlink(name.c_str());
        refuse(err);
    }
    return copy.Release();
}

} // namespace

std::vector<std::string> KeptCopiesOf(const std::string &path)
{
    const std::string folder = KeptCopiesFolder(), prefix = KeptCopyPrefix(path);
    std::vector<std::pair<struct timespec, std::string>> found;
    ForEachUnheldFile(
        folder, [&](std::string_view entry) { return IsNamedFrom(entry, prefix, kKeptMark); },
        [&](int, const char *entry, const struct stat &st) { found.emplace_back(st.st_mtim, folder + entry); });
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
        return a.first.tv_sec != b.first.tv_sec ? a.first.tv_sec > b.first.tv_sec : a.first.tv_nsec > b.first.tv_nsec;
    });
    std::vector<std::string> copies;
    for (auto &copy : found)
        copies.push_back(std::move(copy.second));
    return copies;
}

std::optional<TFileStamp> FileStampOf(const std::string &path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return StampOf(st);
}

void SetAtomicSaveStepHook(void (*hook)(TAtomicSaveStep step)) { stepHook.store(hook); }

bool SetUnnamedTemporaryFilesAllowed(bool allowed) { return unnamedAllowed.exchange(allowed); }

TAtomicFileWriter::TAtomicFileWriter(const std::string &shownPath) : path_(LinkTarget(shownPath))
{
    CheckWritable(path_, shownPath);
    folder_ = ExtractFilePath(path_);
    if (folder_.empty())
        folder_ = "./";
    const std::string name = ExtractFileName(path_);
    RemoveLeftoverTemporaryFiles(folder_, name);
    fd_ = OpenUnnamedFile(folder_);
    if (fd_ < 0)
        fd_ = CreateNamedFile(folder_ + TemporaryPrefix(name), temp_);
    if (fd_ < 0) {
        const int err = errno;
        // A folder that takes no new file, holding a file that may be written.
        if ((err == EACCES || err == EPERM) && WritableInPlace(path_)) {
            inPlace_ = true;
            return;
        }
        throw EFCreateError(CannotCreateFileText(path_, err), err);
    }
}

TAtomicFileWriter::~TAtomicFileWriter()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!temp_.empty())
        ::unlink(temp_.c_str());
}

void TAtomicFileWriter::Fail(std::string (*message)(const std::string &, int), int err)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    temp_.clear();
    throw EFCreateError(message(path_, err), err);
}

void TAtomicFileWriter::Write(std::string_view bytes)
{
    digest_.Add(bytes);
    if (inPlace_) {
        text_ += bytes;
        return;
    }
    if (fd_ < 0)
        Fail(CannotWriteFileText, EBADF);
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd_, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(CannotWriteFileText, errno);
        }
        written += static_cast<size_t>(n);
    }
}

void TAtomicFileWriter::Restart()
{
    digest_.Reset();
    if (inPlace_) {
        text_.clear();
        return;
    }
    if (fd_ < 0)
        Fail(CannotWriteFileText, EBADF);
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0)
        Fail(CannotWriteFileText, errno);
}

// The unnamed file, complete and on disk, gets a temporary name beside the
// target, the one a rename can take from.
void TAtomicFileWriter::NameTemporaryFile()
{
    const std::string prefix = folder_ + TemporaryPrefix(ExtractFileName(path_));
    if (const int err = LinkUnnamedFile(fd_, prefix, kTemporaryMark, temp_))
        Fail(CannotCreateFileText, err);
}

void TAtomicFileWriter::Commit()
{
    if (inPlace_)
        return CommitInPlace();
    if (fd_ < 0)
        Fail(CannotWriteFileText, EBADF);
    // Before the flush, so that the owner and the permissions are on disk
    // with the data.
    TakeOverOwnerAndMode(fd_, path_);
    if (const int err = SyncFile(fd_))
        Fail(CannotWriteFileText, err);
    Reached(TAtomicSaveStep::Flushed);
    if (temp_.empty())
        NameTemporaryFile();
    Reached(TAtomicSaveStep::Named);
    if (::rename(temp_.c_str(), path_.c_str()) != 0) {
        const int err = errno;
        // A shared folder whose sticky bit keeps a colleague's file from being
        // replaced, though it may be written: the text goes into the file itself.
        if ((err == EPERM || err == EACCES) && WritableInPlace(path_))
            return CommitInPlaceInstead();
        Fail(CannotCreateFileText, err);
    }
    temp_.clear();
    Reached(TAtomicSaveStep::Renamed);
    stamp_ = CloseAndStamp(fd_, path_);
    if (const int err = SyncFolder(folder_))
        throw EFCreateError(CannotWriteFileText(path_, err), err);
    RemoveKeptCopiesOf(path_);
}

void TAtomicFileWriter::CommitInPlaceInstead()
{
    std::string text;
    if (!ReadWhole(fd_, text))
        Fail(CannotWriteFileText, errno);
    ::close(fd_);
    fd_ = -1;
    ::unlink(temp_.c_str());
    temp_.clear();
    text_ = std::move(text);
    inPlace_ = true;
    CommitInPlace();
}

void TAtomicFileWriter::CommitInPlace()
{
    TOpenFile file(::open(path_.c_str(), O_RDWR | O_CLOEXEC));
    std::string old;
    if (file.fd < 0 || !ReadWhole(file.fd, old)) {
        const int err = errno;
        throw EFCreateError(CannotWriteFileText(path_, err), err);
    }
    std::string kept;
    // Held while the save goes on, so that no other save takes it for the
    // copy of one that stopped.
    const TOpenFile keptCopy(KeepOldBytes(path_, old, kept));
    Reached(TAtomicSaveStep::Kept);
    if (const int err = ReplaceContent(file.fd, text_)) {
        // The old bytes go back where they can; the kept copy stays either way.
        (void)ReplaceContent(file.fd, old);
        throw EFWriteInPlaceError(CannotWriteFileText(path_, err), err, kept);
    }
    Reached(TAtomicSaveStep::WrittenInPlace);
    stamp_ = CloseAndStamp(file.fd, path_);
    ::unlink(kept.c_str());
    std::string().swap(text_);
    RemoveKeptCopiesOf(path_);
}

void WriteFileAtomically(const std::string &shownPath, std::string_view bytes)
{
    TAtomicFileWriter file(shownPath);
    file.Write(bytes);
    file.Commit();
}
