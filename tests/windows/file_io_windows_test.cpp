/*
 * Tries reading, existence checks and whole-file replacement on a real Windows file system, with
 * unusual names, long paths, devices, file metadata, hard links, competing threads and refused
 * writes. Most tests work in a temporary folder, replace a file there and then look at both its
 * content and what else is left in the folder. The helper classes undo their changes in
 * destructors, because a failed ASSERT returns from the test early. They are declared after the
 * temporary folder, so they are destroyed before it.
 */
#include "../core/temp_folder.h"
#include "platform/extended_path.h"
#include "platform/file_exists.h"
#include "platform/file_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

namespace quorvane {
namespace {

// Counts direct entries only. The iterator leaves out "." and "..", so a folder holding one file
// gives 1, and a forgotten temporary file makes it 2.
std::size_t entriesIn(const std::filesystem::path &folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

TEST(WindowsFiles, NamesAreUtf16)
{
    test::TempFolder folder;
    const auto file = folder / "脚本（一）.txt";
    ASSERT_TRUE(replaceFileContent(file, "abc"));
    EXPECT_TRUE(fileExists(file));
    EXPECT_EQ(readFileBytes(file), "abc");
    // Reads the stored name back from the system and compares it with UTF-16 units written as
    // escapes. A wrong conversion used alike for writing and reading would pass the checks above
    // but not this one.
    const auto entry = *std::filesystem::directory_iterator(folder.path());
    EXPECT_EQ(entry.path().filename().native(), L"\u811A\u672C\uFF08\u4E00\uFF09.txt");
}

std::wstring withSlashes(std::wstring path)
{
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return path;
}

// A path that MAX_PATH would cut short takes the extended form, normalised as the system
// normalises it; any other stays as it is given.
TEST(WindowsFiles, LongPathsTakeTheExtendedForm)
{
    const std::wstring name(100, L'x');
    // 3 x 100 characters, two separators and "\f.txt" make 308, past the 260 of MAX_PATH even
    // without a drive. Each single name stays below the 255 that a file system commonly allows.
    const std::wstring tail = name + L"\\" + name + L"\\" + name + L"\\f.txt";
    const std::wstring current = std::filesystem::current_path().native();
    const struct
    {
        std::wstring given;
        std::wstring expected;
    } cases[] = {
        {L"C:\\short\\f.txt", L"C:\\short\\f.txt"},
        {L"C:/short/../f.txt", L"C:/short/../f.txt"},
        {L"f.txt", L"f.txt"},
        {L"NUL", L"NUL"},
        {L"C:\\" + tail, L"\\\\?\\C:\\" + tail},
        {L"C:/a/./b/../" + withSlashes(tail), L"\\\\?\\C:\\a\\" + tail},
        {L"\\\\server\\share\\" + tail, L"\\\\?\\UNC\\server\\share\\" + tail},
        {tail, L"\\\\?\\" + current + L"\\" + tail},
        {L"\\\\?\\C:\\" + tail, L"\\\\?\\C:\\" + tail},
        {L"\\\\.\\pipe\\" + tail, L"\\\\.\\pipe\\" + tail},
    };
    for (const auto &c : cases)
        EXPECT_EQ(extendedPath(c.given), c.expected) << std::filesystem::path(c.given).string();
}

// The counterpart of entriesIn() for folders whose path needs the extended form. These calls do
// report "." and "..", so both are left out of the count. A folder that cannot be listed gives 0.
std::size_t entriesInLong(const std::filesystem::path &folder)
{
    WIN32_FIND_DATAW entry = {};
    const HANDLE find = FindFirstFileW(extendedPath(folder / L"*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    std::size_t count = 0;
    do
        count += std::wstring_view(entry.cFileName) != L"."
            && std::wstring_view(entry.cFileName) != L"..";
    while (FindNextFileW(find, &entry));
    FindClose(find);
    return count;
}

// Folders nested below a temporary one, removed again through the extended form.
class DeepFolders
{
public:
    // Adds three levels of 80 characters, 243 with their separators. It stops at the first folder
    // that cannot be created; made() then gives false, and the destructor removes just those
    // recorded.
    explicit DeepFolders(const std::filesystem::path &base)
        : m_path(base)
    {
        for (wchar_t letter : {L'a', L'b', L'c'}) {
            m_path /= std::wstring(80, letter);
            if (!CreateDirectoryW(extendedPath(m_path).c_str(), nullptr))
                break;
            m_made.push_back(m_path);
        }
    }
    ~DeepFolders()
    {
        // Deepest first, because RemoveDirectoryW() takes only an empty folder. The files in each
        // are deleted here, and its subfolder went in the round before.
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) {
            WIN32_FIND_DATAW entry = {};
            const HANDLE find = FindFirstFileW(extendedPath(*it / L"*").c_str(), &entry);
            if (find != INVALID_HANDLE_VALUE) {
                do
                    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                        DeleteFileW(extendedPath(*it / entry.cFileName).c_str());
                while (FindNextFileW(find, &entry));
                // An open search handle would keep the folder in use, so it is closed before the
                // removal.
                FindClose(find);
            }
            RemoveDirectoryW(extendedPath(*it).c_str());
        }
    }
    // A copy would remove the same folders a second time.
    DeepFolders(const DeepFolders &) = delete;
    DeepFolders &operator=(const DeepFolders &) = delete;
    bool made() const { return m_made.size() == 3; }
    const std::filesystem::path &path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::vector<std::filesystem::path> m_made;
};

// Changes the current folder of the whole process and puts the former one back. Windows does not
// remove a folder that is some process's current one, so this object must be gone before the
// temporary folder is deleted.
class CurrentFolder
{
public:
    explicit CurrentFolder(const std::filesystem::path &folder)
        : m_before(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() { std::filesystem::current_path(m_before); }
    CurrentFolder(const CurrentFolder &) = delete;
    CurrentFolder &operator=(const CurrentFolder &) = delete;

private:
    std::filesystem::path m_before;
};

// A script deeper than MAX_PATH opens and saves, by its full name, with forward slashes,
// or by a name relative to the current folder.
TEST(WindowsFiles, LongPathsOpenAndSave)
{
    test::TempFolder folder;
    const DeepFolders deep(folder.path());
    ASSERT_TRUE(deep.made());
    const auto file = deep.path() / L"\u811A\u672C.txt";
    // Guards the premise: with a very short temporary path the name might fit, and the test would
    // prove nothing about long ones.
    ASSERT_GT(file.native().size(), std::size_t {MAX_PATH});

    EXPECT_FALSE(fileExists(file));
    ASSERT_TRUE(replaceFileContent(file, "first")) << "a new file";
    EXPECT_TRUE(fileExists(file));
    EXPECT_EQ(readFileBytes(file), "first");

    const std::filesystem::path slashed = file.generic_wstring();
    {
        // Lock and replacement both get the spelling with slashes. The lock ends with the braces,
        // before the file is read back under its other spelling.
        const FileUpdateLock lock(slashed);
        ASSERT_TRUE(replaceFileContent(slashed, "second")) << "a replacement";
    }
    EXPECT_EQ(readFileBytes(file), "second");
    EXPECT_EQ(entriesInLong(deep.path()), 1u) << "no temporary file left behind";

    const CurrentFolder here(folder.path());
    // This name has only 249 characters, below MAX_PATH. It passes the limit once the current
    // folder is put in front, so the length of the name as given does not settle the matter.
    const auto relative = std::filesystem::path(std::wstring(80, L'a')) / std::wstring(80, L'b')
        / std::wstring(80, L'c') / L"\u811A\u672C.txt";
    ASSERT_TRUE(replaceFileContent(relative, "third"));
    EXPECT_TRUE(fileExists(relative));
    EXPECT_EQ(readFileBytes(relative), "third");
    // Reading by the full name shows that the relative one led to the same file and not to a
    // second one.
    EXPECT_EQ(readFileBytes(file), "third");
    EXPECT_EQ(entriesInLong(deep.path()), 1u);
}

TEST(WindowsFiles, ReadsNeitherPipesNorDevices)
{
    // The process id keeps test programs that run at the same time from claiming the same pipe.
    const std::wstring name =
        L"\\\\.\\pipe\\quorvane-test-" + std::to_wstring(GetCurrentProcessId());
    // Nothing is ever written to this pipe, so a plain read from it would block.
    const HANDLE server =
        CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    EXPECT_EQ(readFileBytes(name), std::nullopt) << "and does not wait for a writer";
    CloseHandle(server);
    // NUL can be opened and reads as empty, so nullopt and not an empty string shows that it was
    // refused for what it is.
    EXPECT_EQ(readFileBytes(L"NUL"), std::nullopt);
    EXPECT_FALSE(fileExists(L"\\\\.\\pipe\\quorvane-no-such-pipe"));
}

TEST(WindowsFiles, AReplacementKeepsTheAttributes)
{
    test::TempFolder folder;
    const auto file = folder / "Chinese.lst";
    test::writeBytes(file, "old");
    // A new file put in place of the old one starts with its own attributes; this one shows
    // whether the old ones are carried over.
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(replaceFileContent(file, "new"));
    EXPECT_EQ(test::readBytes(file), "new");
    EXPECT_TRUE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(entriesIn(folder.path()), 1u) << "no temporary file left behind";
}

// Puts owner, group and access list into one SDDL string, so two states can be compared with ==.
// If either call fails the result is "(none)".
std::wstring securityOf(const std::filesystem::path &file)
{
    const SECURITY_INFORMATION what =
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, what, nullptr, nullptr, nullptr,
                              nullptr, &descriptor)
        != ERROR_SUCCESS)
        return L"(none)";
    LPWSTR text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, what, &text,
                                                         nullptr);
    std::wstring result = text ? text : L"(none)";
    // The system allocated both buffers, and LocalFree() accepts null. The text has been copied
    // into result by now.
    LocalFree(text);
    LocalFree(descriptor);
    return result;
}

// The temporary folder is shared with other programs and earlier runs, so the count means
// something only when compared before and after, not against zero.
std::size_t backupsInTemporaryFolder()
{
    std::size_t count = 0;
    for (const auto &entry :
         std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        count += entry.path().filename().wstring().starts_with(L".quorvane-backup");
    return count;
}

TEST(WindowsFiles, AReplacementKeepsTheAccessList)
{
    test::TempFolder folder;
    const auto file = folder / "Chinese.lst";
    test::writeBytes(file, "old");
    // Only the owner and the system, as a user who shares nothing would set it.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // In SDDL, D:P is an access list closed to inheritance; the two entries allow (A) full access
    // (FA) to the local system (SY) and to the owner (OW).
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
        L"D:P(A;;FA;;;SY)(A;;FA;;;OW)", SDDL_REVISION_1, &descriptor, nullptr));
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
    // Without the PROTECTED flag the entries that the parent folder passes on would be merged in.
    ASSERT_EQ(SetNamedSecurityInfoW(const_cast<wchar_t *>(file.c_str()), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, dacl, nullptr),
              DWORD(ERROR_SUCCESS));
    // dacl points into the descriptor, so this has to wait until the list has been set.
    LocalFree(descriptor);
    const std::wstring before = securityOf(file);
    if (before.find(L"D:P") == std::wstring::npos)
        GTEST_SKIP() << "this system keeps no access list set on a file (Wine does not)";

    ASSERT_TRUE(replaceFileContent(file, "new"));
    EXPECT_EQ(test::readBytes(file), "new");
    EXPECT_EQ(securityOf(file), before);
}

TEST(WindowsFiles, AFileWithHardLinksIsWrittenInPlace)
{
    test::TempFolder folder;
    const auto file = folder / "Chinese.lst";
    const auto link = folder / "link.lst";
    // Longer than its replacement, so writing in place must also shorten the file. Without that
    // the result would be "newuch longer old content".
    test::writeBytes(file, "a much longer old content");
    ASSERT_TRUE(CreateHardLinkW(link.c_str(), file.c_str(), nullptr));
    const std::size_t backups = backupsInTemporaryFolder();

    ASSERT_TRUE(replaceFileContent(file, "new"));
    EXPECT_EQ(test::readBytes(file), "new");
    // Renaming a new file over one name would leave the old content under the other.
    EXPECT_EQ(test::readBytes(link), "new") << "still one file under two names";
    EXPECT_EQ(entriesIn(folder.path()), 2u) << "no temporary file left behind";
    EXPECT_EQ(backupsInTemporaryFolder(), backups) << "the backup is removed";
}

TEST(WindowsFiles, UpdatesUnderTheLockTakeTurns)
{
    test::TempFolder folder;
    const auto file = folder / "counter";
    test::writeBytes(file, "0");
    // Each through its own spelling of the folder, which the lock must see as one.
    const auto count = [](std::filesystem::path spelling) {
        for (int i = 0; i < 200; ++i) {
            // Held from the read until the write is done. Otherwise two threads could both read 5
            // and both write 6, and one step would be lost.
            const FileUpdateLock lock(spelling);
            // A read that fails midway starts again from 0, so it shows as a total below 600.
            const int now = std::stoi(readFileBytes(spelling).value_or("0"));
            replaceFileContent(spelling, std::to_string(now + 1));
        }
    };
    std::wstring upper = file.native();
    // Converts in place. Windows ignores case in file names by default, so this still names the
    // same file.
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    std::thread first(count, file);
    std::thread second(count, folder.path() / "." / "counter");
    std::thread third(count, std::filesystem::path(upper));
    first.join();
    second.join();
    third.join();
    // Three threads with 200 steps each, starting from 0.
    EXPECT_EQ(test::readBytes(file), "600") << "no update lost";
}

TEST(WindowsFiles, RefusedWritesLeaveTheFileAsItWas)
{
    test::TempFolder folder;
    const auto file = folder / "Chinese.lst";
    test::writeBytes(file, "old");

    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(replaceFileContent(file, "new")) << "read-only attribute";
    // Cleared so that the next refusal comes from the open handle and not from the attribute.
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));

    // Another program holds it open and lets nobody write or delete it meanwhile.
    const HANDLE other = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(replaceFileContent(file, "new")) << "locked by another program";
    CloseHandle(other);

    // NUL takes any bytes and drops them, so a plain write would look like a success.
    EXPECT_FALSE(replaceFileContent(L"NUL", "new"));
    // One check at the end covers all three attempts, since no later step would have restored
    // "old".
    EXPECT_EQ(test::readBytes(file), "old");
    EXPECT_EQ(entriesIn(folder.path()), 1u) << "no temporary file left behind";
}

} // namespace
} // namespace quorvane
