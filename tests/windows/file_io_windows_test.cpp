#include "../core/temp_folder.h"
#include "platform/file_exists.h"
#include "platform/file_io.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

namespace quorvane {
namespace {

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
    const auto entry = *std::filesystem::directory_iterator(folder.path());
    EXPECT_EQ(entry.path().filename().native(), L"\u811A\u672C\uFF08\u4E00\uFF09.txt");
}

TEST(WindowsFiles, ReadsNeitherPipesNorDevices)
{
    const std::wstring name =
        L"\\\\.\\pipe\\quorvane-test-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE server =
        CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    EXPECT_EQ(readFileBytes(name), std::nullopt) << "and does not wait for a writer";
    CloseHandle(server);
    EXPECT_EQ(readFileBytes(L"NUL"), std::nullopt);
    EXPECT_FALSE(fileExists(L"\\\\.\\pipe\\quorvane-no-such-pipe"));
}

TEST(WindowsFiles, AReplacementKeepsTheAttributes)
{
    test::TempFolder folder;
    const auto file = folder / "Chinese.lst";
    test::writeBytes(file, "old");
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(replaceFileContent(file, "new"));
    EXPECT_EQ(test::readBytes(file), "new");
    EXPECT_TRUE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(entriesIn(folder.path()), 1u) << "no temporary file left behind";
}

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
    LocalFree(text);
    LocalFree(descriptor);
    return result;
}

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
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
        L"D:P(A;;FA;;;SY)(A;;FA;;;OW)", SDDL_REVISION_1, &descriptor, nullptr));
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
    ASSERT_EQ(SetNamedSecurityInfoW(const_cast<wchar_t *>(file.c_str()), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, dacl, nullptr),
              DWORD(ERROR_SUCCESS));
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
    test::writeBytes(file, "a much longer old content");
    ASSERT_TRUE(CreateHardLinkW(link.c_str(), file.c_str(), nullptr));
    const std::size_t backups = backupsInTemporaryFolder();

    ASSERT_TRUE(replaceFileContent(file, "new"));
    EXPECT_EQ(test::readBytes(file), "new");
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
            const FileUpdateLock lock(spelling);
            const int now = std::stoi(readFileBytes(spelling).value_or("0"));
            replaceFileContent(spelling, std::to_string(now + 1));
        }
    };
    std::wstring upper = file.native();
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    std::thread first(count, file);
    std::thread second(count, folder.path() / "." / "counter");
    std::thread third(count, std::filesystem::path(upper));
    first.join();
    second.join();
    third.join();
    EXPECT_EQ(test::readBytes(file), "600") << "no update lost";
}

TEST(WindowsFiles, RefusedWritesLeaveTheFileAsItWas)
{
    test::TempFolder folder;
    const auto file = folder / "Chinese.lst";
    test::writeBytes(file, "old");

    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(replaceFileContent(file, "new")) << "read-only attribute";
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));

    // Another program holds it open and lets nobody write or delete it meanwhile.
    const HANDLE other = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(replaceFileContent(file, "new")) << "locked by another program";
    CloseHandle(other);

    EXPECT_FALSE(replaceFileContent(L"NUL", "new"));
    EXPECT_EQ(test::readBytes(file), "old");
    EXPECT_EQ(entriesIn(folder.path()), 1u) << "no temporary file left behind";
}

} // namespace
} // namespace quorvane
