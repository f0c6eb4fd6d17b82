/*
 * Checks how the language of the program's texts is chosen, and what the texts then say in Chinese
 * and English. The first tests derive a language from a locale name, the environment, a code, the
 * command line or a client; the later ones look up messages, command descriptions, detail texts
 * and diagnostic codes. A default-constructed Language is Chinese, the language the messages are
 * written in and looked up by. The current language is shared state, so a test that needs English
 * holds a SpokenLanguage object for as long as it does.
 */
#include "catalogue/catalogue_commands.h"
#include "catalogue/catalogue_file.h"
#include "catalogue/command_details.h"
#include "language/diagnostic_codes.h"
#include "spoken_language.h"
#include "translation/translation.h"

#include <gtest/gtest.h>

#include <map>

using namespace quorvane;

namespace {

const Language english = Language::english();
const std::filesystem::path shippedCatalogue =
    std::filesystem::path(QUORVANE_PROGRAM_DIR) / "Chinese.lst";

using test::SpokenLanguage;

} // namespace

// Names without a real language, such as the empty one, C and POSIX, give Chinese. Languages other
// than Chinese give English, so de_DE@euro and fr do too. Case does not matter, and neither does
// the separator after the language.
TEST(Language, OfALocaleName)
{
    const struct
    {
        const char *locale;
        const char *code;
    } cases[] = {
        {"", "zh"},
        {"C", "zh"},
        {"POSIX", "zh"},
        {"C.UTF-8", "zh"},
        {"zh_CN.UTF-8", "zh"},
        {"zh_TW.Big5", "zh"},
        {"zh-Hans-CN", "zh"},
        {"ZH", "zh"},
        {"en_US.UTF-8", "en"},
        {"en", "en"},
        {"en-GB", "en"},
        {"de_DE@euro", "en"},
        {"ru_RU.UTF-8", "en"},
        {"fr", "en"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(localeLanguage(c.locale).code(), c.code) << c.locale;
}

// The cases fix the precedence LANGUAGE, LC_ALL, LC_MESSAGES, LANG. The first entry of a LANGUAGE
// list decides: de:zh gives English although Chinese comes second. A variable set to an empty
// value counts as unset, so the last case falls through to LANG.
TEST(Language, OfTheEnvironmentInTheOrderProgramsReadIt)
{
    using Environment = std::map<std::string, std::string>;
    const struct
    {
        Environment environment;
        const char *code;
    } cases[] = {
        {{}, "zh"},
        {{{"LANG", "en_US.UTF-8"}}, "en"},
        {{{"LANG", "C.UTF-8"}}, "zh"},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "zh_CN.UTF-8"}}, "zh"},
        {{{"LC_MESSAGES", "zh_CN.UTF-8"}, {"LC_ALL", "en_US.UTF-8"}}, "en"},
        {{{"LC_ALL", "zh_CN.UTF-8"}, {"LANGUAGE", "de:zh"}}, "en"},
        {{{"LANGUAGE", "zh_CN:en"}, {"LANG", "en_US.UTF-8"}}, "zh"},
        {{{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LANG", "es_ES.UTF-8"}}, "en"},
    };
    for (const auto &c : cases) {
        // Takes the place of getenv, with null for a variable that is not set, so the result does
        // not depend on the environment the tests run in.
        const Language language = environmentLanguage([&](const char *name) -> const char * {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        });
        EXPECT_EQ(language.code(), c.code) << testing::PrintToString(c.environment);
    }
}

TEST(Language, OfItsCodeOrElseTheUsers)
{
    EXPECT_EQ(Language::fromCode("en"), english);
    EXPECT_EQ(Language::fromCode("zh"), Language());
    EXPECT_FALSE(Language::fromCode("xx"));
    EXPECT_EQ(commandLineLanguage(english), english);
    EXPECT_EQ(commandLineLanguage(Language()), Language());
    EXPECT_EQ(english.code(), "en");
    const auto all = Language::all();
    ASSERT_GE(all.size(), 2u);
    // A language's index must be its position in the list, and the default language comes first.
    for (std::size_t index = 0; index < all.size(); ++index)
        EXPECT_EQ(all[index].index(), index);
    EXPECT_EQ(all.front(), Language());
}

// The steps build on each other. While a command line language is set, what a client asks for has
// no effect; clearing it with nullopt lets the client decide. The last call leaves the texts in
// Chinese, which later tests expect when they run in the same process.
TEST(Language, OfAClientOnlyWhereTheCommandLineGaveNone)
{
    chooseCommandLineLanguage(Language());
    takeClientLanguage("en");
    EXPECT_EQ(textLanguage(), Language());
    chooseCommandLineLanguage(english);
    takeClientLanguage("zh-cn");
    EXPECT_EQ(textLanguage(), english);
    chooseCommandLineLanguage(std::nullopt);
    takeClientLanguage("en");
    EXPECT_EQ(textLanguage(), english);
    takeClientLanguage("zh-cn");
    EXPECT_EQ(textLanguage(), Language());
}

TEST(Translation, GivesTheLanguagesTextWithItsArguments)
{
    EXPECT_EQ(translatedIn(english, "把{0}改名为：", {"标签“a”"}), "Rename 标签“a” to:");
    EXPECT_EQ(translatedIn(Language(), "把{0}改名为：", {"标签“a”"}), "把标签“a”改名为：");
    EXPECT_EQ(translatedIn(english, "{0}定义在 #inc 文件{1}第 {2} 行", {"x", "“b.txt”", "3"}),
              "x is defined in the #inc file “b.txt”, line 3");
    // Braces round a word are text, not an argument.
    EXPECT_EQ(
        translatedIn(english, "名字不能含{0}：EVAL 与 EXEC 中的 {名字} 由花括号标出", {"“{”"}),
        "a name cannot contain “{”: braces mark the {name} of EVAL and EXEC");
    // A text without a translation is given as it is.
    EXPECT_EQ(translatedIn(english, "未译{0}{1}", {"a"}), "未译a{1}");
    {
        // The block ends the object's life, and the same message must then come out in Chinese
        // again.
        const SpokenLanguage spoken(english);
        EXPECT_EQ(translated("光标处没有标签或变量"),
                  "There is no label or variable at the cursor");
    }
    EXPECT_EQ(translated("光标处没有标签或变量"), "光标处没有标签或变量");
}

TEST(Translation, DescribesEveryCatalogueCommandInEnglish)
{
    const auto commands = loadCommandSet(shippedCatalogue, true);
    ASSERT_TRUE(commands);
    // Adding a command to the shipped catalogue or removing one means changing this number too.
    ASSERT_EQ(commands->catalogue().size(), 187u);
    for (const auto &command : commands->catalogue()) {
        // Each shipped command needs an English description under its name. For Chinese the lookup
        // gives nothing, as that text comes from the catalogue itself.
        EXPECT_NE(commandDescriptionIn(english, command.name), "") << command.name;
        EXPECT_EQ(commandDescriptionIn(Language(), command.name), "") << command.name;
    }
    // The lookup ignores case and surrounding spaces.
    EXPECT_EQ(commandDescriptionIn(english, " mov "), commandDescriptionIn(english, "MOV"));
    EXPECT_EQ(commandDescriptionIn(english, "NOSUCHCOMMAND"), "");
}

TEST(Translation, DetailsInEnglishTakeTheCataloguesWhereEnglishHasNone)
{
    // Taken before English is switched on, so this is the Chinese text. 131 is the position of MOV
    // in the catalogue, counted from zero, and reordering the file would break this test.
    const std::string chinese = commandDetails(shippedCatalogue, 131, "MOV");
    EXPECT_TRUE(
        chinese.starts_with("函数名:MOV\r\n\r\n语法:MOV dest, src [, maxsize]\r\n\r\n说明:把"))
        << chinese;
    const SpokenLanguage spoken(english);
    EXPECT_EQ(commandDetails(shippedCatalogue, 131, "MOV"),
              "Name:MOV\r\n\r\nSyntax:MOV dest, src [, maxsize]\r\n\r\nDescription:"
                  + std::string(commandDescription("MOV")));
    // A command the user added has only the description the catalogue holds.
    EXPECT_EQ(composeDetails("MINE", "MINE x", describedCommand("MINE", "我的命令")),
              "Name:MINE\r\n\r\nSyntax:MINE x\r\n\r\nDescription:我的命令");
    // English is still switched on here, so the loaded set must carry the English description.
    const auto commands = loadCommandSet(shippedCatalogue, true);
    ASSERT_TRUE(commands);
    EXPECT_EQ(commands->catalogue()[131].description, commandDescription("MOV"));
}

TEST(Translation, GivesTheCodesInTheChosenLanguage)
{
    // Fetched before the switch to English, to compare both lists position by position; their
    // order must therefore not depend on the language. Names and wrong examples stay the same,
    // while each summary and explanation must differ, which catches a code left untranslated.
    const auto chinese = language::diagnosticCodes();
    const SpokenLanguage spoken(english);
    const auto codes = language::diagnosticCodes();
    ASSERT_EQ(codes.size(), chinese.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(codes[i].name, chinese[i].name);
        EXPECT_NE(codes[i].summary, chinese[i].summary) << codes[i].name;
        EXPECT_NE(codes[i].explanation, chinese[i].explanation) << codes[i].name;
        EXPECT_EQ(codes[i].wrong, chinese[i].wrong) << codes[i].name;
    }
    EXPECT_EQ(language::findDiagnosticCode("hex-prefix")->summary,
              "The number has a 0x prefix or an h suffix");
}
