// What Explorer and the taskbar read from quorvane.exe: its icon, its version information in
// Chinese and English, and the manifest that lets it open paths longer than MAX_PATH.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

namespace quorvane {
namespace {

// RT_GROUP_ICON and RT_MANIFEST, which <windows.h> gives in their 8-bit form here.
const LPCWSTR groupIconType = MAKEINTRESOURCEW(14);
const LPCWSTR manifestType = MAKEINTRESOURCEW(24);

const std::filesystem::path program = std::filesystem::path(QUORVANE_PROGRAM_DIR) / "quorvane.exe";

// Looks up one string of a version block, such as \StringFileInfo\040904b0\ProductName. A missing
// or empty value comes back as "(none)", so a failed comparison prints something readable.
std::wstring versionValue(const std::vector<char> &info, const std::wstring &block,
                          const wchar_t *name)
{
    const std::wstring query = L"\\StringFileInfo\\" + block + L"\\" + name;
    void *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), query.c_str(), &value, &length) || length == 0)
        return L"(none)";
    // For a string value the length counts characters including the closing null: "1.0" gives 4,
    // of which 3 are kept. The copy matters because value points into info.
    return std::wstring(static_cast<const wchar_t *>(value), length - 1);
}

TEST(ProgramResources, VersionInformationNamesTheProgramInBothLanguages)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version information";
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, info.data()));

    void *value = nullptr;
    UINT length = 0;
    // The root block "\" holds the fixed, language-neutral part, a VS_FIXEDFILEINFO.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &value, &length));
    const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
    // The high word is the major number and the low word the minor, so 0x00010000 reads as 1.0;
    // the LS half holds the last two numbers.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u) << "1.0";
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    // Simplified Chinese and English (United States), both in UTF-16.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length));
    const auto *translations = static_cast<const WORD *>(value);
    // Here the length is in bytes: two entries, each a language WORD followed by a code page WORD.
    // This must hold before four WORDs are read below.
    ASSERT_EQ(length, 8u);
    EXPECT_EQ(std::vector<WORD>(translations, translations + 4),
              (std::vector<WORD> {0x0804, 1200, 0x0409, 1200}));

    // A block's name is its translation entry in hexadecimal: 0x0409 and 1200 (0x04B0) give
    // "040904b0".
    const struct
    {
        const wchar_t *block;
        const wchar_t *description;
    } languages[] = {
        {L"080404b0", L"Quorvane \u811A\u672C\u7F16\u5199\u5DE5\u5177"},
        {L"040904b0", L"Quorvane script writer"},
    };
    for (const auto &language : languages) {
        // Block names are eight ASCII characters, so copying them one by one into a narrow string
        // loses nothing.
        SCOPED_TRACE(testing::Message()
                     << "block " << std::string(language.block, language.block + 8));
        EXPECT_EQ(versionValue(info, language.block, L"ProductName"), L"Quorvane");
        EXPECT_EQ(versionValue(info, language.block, L"ProductVersion"), L"1.0");
        EXPECT_EQ(versionValue(info, language.block, L"FileVersion"), L"1.0");
        EXPECT_EQ(versionValue(info, language.block, L"FileDescription"), language.description);
        EXPECT_EQ(versionValue(info, language.block, L"OriginalFilename"), L"quorvane.exe");
    }
}

// Holds the program mapped for its resources only, so none of its code runs, and unmaps it on
// destruction. The handle is null when loading failed, which the tests assert on before using it.
// Copying is deleted because two copies would free one handle twice.
class ProgramModule
{
public:
    ProgramModule()
        : m_module(LoadLibraryExW(program.c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE))
    { }
    ~ProgramModule()
    {
        if (m_module)
            FreeLibrary(m_module);
    }
    ProgramModule(const ProgramModule &) = delete;
    ProgramModule &operator=(const ProgramModule &) = delete;
    HMODULE get() const { return m_module; }

private:
    HMODULE m_module;
};

// The colour and mask bits of an icon, 32 x 32 pixels.
std::vector<std::uint32_t> iconPixels(HICON icon)
{
    // GetIconInfo creates two bitmaps that the caller owns, which is why both are deleted below
    // whether or not the reading succeeds.
    ICONINFO parts = {};
    if (!icon || !GetIconInfo(icon, &parts))
        return {};
    // The first 1024 values take the colour bitmap and the next 1024 the mask.
    std::vector<std::uint32_t> pixels(2 * 32 * 32);
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = 32;
    // A negative height asks for the rows from top to bottom.
    format.bmiHeader.biHeight = -32;
    format.bmiHeader.biPlanes = 1;
    // At 32 bits each pixel fills exactly one element and rows need no padding; the one-bit mask
    // is widened to the same format.
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    const HDC screen = GetDC(nullptr);
    // GetDIBits returns the number of rows it copied, so anything but 32 counts as a failure and
    // yields an empty vector.
    const bool read =
        GetDIBits(screen, parts.hbmColor, 0, 32, pixels.data(), &format, DIB_RGB_COLORS) == 32
        && GetDIBits(screen, parts.hbmMask, 0, 32, pixels.data() + 32 * 32, &format, DIB_RGB_COLORS)
            == 32;
    ReleaseDC(nullptr, screen);
    DeleteObject(parts.hbmColor);
    DeleteObject(parts.hbmMask);
    return read ? pixels : std::vector<std::uint32_t> {};
}

// Stores the first name that the enumeration offers in the std::wstring whose address comes in as
// found. A numeric name becomes text, 1 turning into "#1", a form that resource lookups accept in
// place of a name.
BOOL CALLBACK keepFirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found)
{
    auto *first = reinterpret_cast<std::wstring *>(found);
    *first = IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name))
                                  : std::wstring(name);
    // FALSE ends the enumeration, so a later name cannot overwrite the first.
    return FALSE;
}

// Explorer shows the first icon group: it is the program's icon, as drawn at build time.
TEST(ProgramResources, FirstIconIsTheProgramsIcon)
{
    const ProgramModule module;
    ASSERT_TRUE(module.get());
    std::wstring first;
    // The result is not tested because stopping early also makes the call return FALSE; an empty
    // string is what shows that no group was found.
    EnumResourceNamesW(module.get(), groupIconType, keepFirstName,
                       reinterpret_cast<LONG_PTR>(&first));
    ASSERT_FALSE(first.empty()) << "no icon";
    const auto icon = static_cast<HICON>(
        LoadImageW(module.get(), first.c_str(), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
    const auto built =
        static_cast<HICON>(LoadImageW(nullptr, std::filesystem::path(QUORVANE_ICON_FILE).c_str(),
                                      IMAGE_ICON, 32, 32, LR_LOADFROMFILE | LR_DEFAULTCOLOR));
    const auto pixels = iconPixels(icon);
    // An icon that failed to load gives no pixels. With this check passed, a failure to load the
    // built file makes the comparison below unequal instead of matching empty with empty.
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels, iconPixels(built));
    // Drawn, not blank: the icon has colours of its own.
    EXPECT_NE(std::count(pixels.begin(), pixels.begin() + 32 * 32, pixels.front()), 32 * 32);
    DestroyIcon(icon);
    DestroyIcon(built);
}

TEST(ProgramResources, ManifestAsksForLongPaths)
{
    const ProgramModule module;
    ASSERT_TRUE(module.get());
    // Windows takes an executable's own manifest from resource number 1.
    const HRSRC found = FindResourceW(module.get(), MAKEINTRESOURCEW(1), manifestType);
    ASSERT_TRUE(found) << "no manifest";
    const HGLOBAL loaded = LoadResource(module.get(), found);
    const auto *text = static_cast<const char *>(LockResource(loaded));
    ASSERT_TRUE(text);
    // Resource data has no closing null, so its size must come from SizeofResource.
    const std::string manifest(text, SizeofResource(module.get(), found));
    EXPECT_NE(manifest.find("<longPathAware "
                            "xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"
                            "</longPathAware>"),
              std::string::npos)
        << manifest;
}

} // namespace
} // namespace quorvane
