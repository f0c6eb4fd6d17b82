/*
 * Keeps one table of finding kinds, each row with its ordinary level, its kind, Chinese texts and
 * a wrong and a right script example, and hands it out in the language chosen at the time of the
 * call. diagnosticCodes() gives either the table itself, for Chinese, or a translated copy that
 * lives in a static. findDiagnosticCode() runs a binary search over whatever diagnosticCodes()
 * returns, so the rows must stand in name order; a compile-time check on the table enforces that,
 * and translation leaves names and order alone. upperCamelName() uses none of this and works on
 * any hyphenated name.
 */
#include "diagnostic_codes.h"

#include "translation/translation.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

namespace quorvane::language {
namespace {

// These letters fill the second field of a row, the level in the ordinary case. A row whose level
// varies explains that in its eighth field, levelNote; a row that stops after the right example
// gets an empty note from the default in DiagnosticCode.
constexpr auto E = Severity::Error;
constexpr auto W = Severity::Warning;
constexpr auto I = Severity::Info;
// The kind is chosen apart from the level, so one can't be derived from the other:
// commentKeptByBlock is a warning although the engine fails on it, and elseEndifWithText is an
// error although the engine runs the line.
constexpr auto F = CodeKind::EngineFails;
constexpr auto M = CodeKind::NotAsMeant;
// Style likewise goes with more than one level: ignoredOperands pairs it with Info,
// misplacedSuppression and unknownSuppression with Warning.
constexpr auto S = CodeKind::Style;

// Examples of more than one line stand for lines of one script.
constexpr DiagnosticCode table[] = {
    {codes::badByteString, E, F, translatable("字节串不是成对的十六进制数字"),
     translatable(
         "#…# 之间的字节串须由成对的十六进制数字组成，? 是通配的半个字节。FIND、FINDOP、FINDOPREV "
         "和 REPL 遇到奇数个数字或别的字符时执行出错；FINDMEM 不报错，只是什么也找不到；其他命令不"
         "检查字节串，把它当作普通文字。"),
     "find eip, #6A0#", "find eip, #6A00#",
     translatable("在 FIND、FINDOP、FINDOPREV 和 REPL 中是错误，在其他命令中是警告")},
    {codes::badInclude, E, F, translatable("#inc 后没有用双引号括起的文件名"),
     translatable(
         "引擎载入脚本时在每一行中查找 #inc（不分大小写），把其后双引号中的文件的各行放在这一行的"
         "位置。找不到带双引号的文件名时，引擎弹出“Bad #inc directive!”，并删去这一行。"),
     "#inc lib.txt", "#inc \"lib.txt\""},
    {codes::blockClosedEarly, W, M, translatable("只有一个字符的行提前结束了块注释"),
     translatable(
         "去掉首尾空白后只剩一个字符的行，引擎一律当作注释，并且这样的行会结束尚未关闭的 /* */ "
         "块注释。块注释里常见的单独一个 * 的行因此结束了注释，其后直到 */ 的各行都作为命令执行，"
         "通常第一行就出错。让这样的行多于一个字符，例如写成 **。"),
     "/*\n*\n* 说明\n*/", "/*\n**\n* 说明\n*/"},
    {codes::blockOpenedInComment, W, M, translatable("注释中的 /* 开启了块注释"),
     translatable(
         "含有 /* 的行只按块注释处理，// 和 ; 在这样的行上不开始注释，所以写在 // 或 ; 注释里的 "
         "/* 照样开启块注释：其后各行直到 */ 都被跳过，不会执行。"),
     "// 旧代码见 /*", "// 旧代码见块注释"},
    {codes::blockOpenedInString, W, M, translatable("字符串中的 /* 开启了块注释"),
     translatable(
         "双引号只保护 // 和 ;，不保护 /* 和 */：字符串中的 /* 仍然开启块注释。这一行从 /* 起被"
         "删去（字符串因此缺了结尾的双引号），以下各行直到 */ 都被跳过。"),
     "msg \"注释以 /* 开始\"", "msg \"注释以 / 和 * 开始\""},
    {codes::bphwsMode, E, F, translatable("BPHWS 的方式只能是小写的 \"r\"、\"w\" 或 \"x\""),
     translatable("BPHWS 的第二个操作数是硬件断点的方式，引擎只认小写的 \"r\"（读）、\"w\"（写）和 "
                  "\"x\"（执行），其他写法执行时出错。"),
     "bphws eip, \"X\"", "bphws eip, \"x\""},
    {codes::commentKeptByBlock, W, F, translatable("含 /* 的行不去掉 // 或 ; 注释"),
     translatable(
         "一行中出现 /* 时，引擎只对它做块注释处理：/* 之前的 // 或 ; 注释不被去掉，留在命令里，"
         "执行到这一行时通常出错；/* 之后直到 */ 的各行都被跳过。"),
     "mov x, 1 // 旧代码见 /*", "mov x, 1 // 旧代码见块注释"},
    {codes::directiveInCommand, W, M, translatable("命令中含有 #inc 或 #log"),
     translatable(
         "引擎载入脚本时在每一行中查找 #inc 和 #log，不分大小写，也不管它们是否在字符串中。命令里"
         "含有这几个字符时，引擎把整行当作指令处理并删去，命令不会执行。"),
     "msg \"#log 已开启\"", "msg \"日志已开启\""},
    {codes::directiveInComment, W, M, translatable("注释中的 #inc 或 #log 仍然生效"),
     translatable(
         "引擎先去掉行尾的注释再查找 #inc 和 #log，但整行是注释的行保留原文：// #inc \"a.txt\"、"
         "; #log 和以 */ 结尾的行中的指令照样生效，/* */ 块中的 #inc 行也生效（块中的 #log 行被"
         "忽略）。要停用一个指令，请删去它，或改动它的字母。"),
     "// #log", "// 日志"},
    {codes::duplicateLabel, W, M, translatable("标签重复定义"),
     translatable(
         "同一个标签定义了两次时，引擎只认第一个定义，跳转总是到达第一个，后面的定义不起作用。"
         "标签区分大小写。"),
     "again:\nagain:", "again:\nagain2:"},
    {codes::elseEndifWithText, E, M, translatable("ELSE 或 ENDIF 之后还有文字"),
     translatable(
         "条件不成立而跳过 IF 块时，引擎逐行查找恰好是 ELSE 或 ENDIF 的行（行尾可以有 // 或 ; "
         "注释）。写成 endif x 的行执行时不出错，跳过时却不会被找到，跳过的范围因此不对。"),
     "ifeq x, 1\nmsg \"相等\"\nendif x", "ifeq x, 1\nmsg \"相等\"\nendif"},
    {codes::endOfFileMark, W, M, translatable("Ctrl+Z（0x1A）之后的文字不被载入"),
     translatable(
         "引擎以文本方式读取脚本。在 Windows 的文本方式下，Ctrl+Z 字节（0x1A，DOS 的文件结束标记）"
         "表示文件到此结束：这一行在它之前的部分是脚本的最后一行，其后的各行都不被载入，跳到那里的"
         "标签时引擎报错。请删去这个字节。例中 <1A> 这样写在尖括号里的是文件的字节。"),
     "msg \"开始\"<1A>\nmsg \"结束\"", "msg \"开始\"\nmsg \"结束\""},
    {codes::endsInBlockClose, W, M, translatable("以 */ 结尾的行整行是注释"),
     translatable(
         "以 */ 结尾的行，引擎整行当作注释：mov x, 1 /* 说明 */ 中的命令不会执行。把说明写成 // "
         "注释，或放到另一行。"),
     "mov x, 1 /* 说明 */", "mov x, 1 // 说明"},
    {codes::hexLikeVariable, W, M, translatable("变量名也是十六进制数"),
     translatable(
         "引擎读操作数时先查变量，再读常数，所以名为 a、add、cafe 这样能读作十六进制数的变量遮住了"
         "写法相同的常数；算式的结果又以小写十六进制交给下一步，有变量 a 时 mov x, 5+5 读到的是这"
         "个变量。给变量起一个不能读作数的名字。"),
     "var cafe", "var count",
     translatable("小写的变量名是警告（算式的结果可能正是它），带大写字母的是提示")},
    {codes::hexPrefix, E, F, translatable("数带有 0x 前缀或 h 后缀"),
     translatable(
         "引擎中的数默认是十六进制，不带前缀或后缀：0x10 和 10h 都不是有效的数。十进制数在末尾加"
         "点，如 100.。"),
     "mov x, 0x10", "mov x, 10"},
    {codes::ignoredOperands, I, S, translatable("不带操作数的命令后面有文字"),
     translatable(
         "不带操作数的命令忽略命令名之后的全部文字，这些文字不起作用，多半是命令写错了，或是操作"
         "数放错了行。"),
     "pause 1", "pause"},
    {codes::jumpWithoutLabel, E, F, translatable("跳转或调用缺少标签"),
     translatable(
         "只带一个操作数的命令不写操作数时，引擎以空操作数执行它。跳转和调用需要标签，空操作数执"
         "行时出错。EOB 和 EOE 不带标签时取消先前设定的标签，不在此列。"),
     "start:\njmp", "start:\njmp start"},
    {codes::keywordCase, E, F, translatable("关键字的大小写不对"),
     translatable(
         "GPI 的关键字（PROCESSID、MAINBASE 等）和 RBP 的 STRICT 按大写比较：GPI 的关键字写成小写"
         "时执行出错；RBP 的 strict 写成小写时，引擎不先删去现有的断点就恢复。"),
     "gpi processid", "gpi PROCESSID", translatable("GPI 的关键字是错误，RBP 的 STRICT 是警告")},
    {codes::memoryFirst, W, M, translatable("表达式以 [内存] 开头"),
     translatable(
         "表达式以 [...] 开头、其后跟着 + - * / 时，引擎把那里的 8 个字节读作浮点数来计算，结果不是"
         "想要的值。把 [...] 写到后面，或先把它存入变量；只用 & | ^ > < 的表达式不受影响。"),
     "mov x, [esp]+4", "mov x, 4+[esp]"},
    {codes::misplacedSuppression, W, S, translatable("quorvane-disable 指令写在了不生效的地方"),
     translatable(
         "quorvane-disable 和 quorvane-disable-next-line 指令只在单独占一行、以 // 或 ; 开头的注释"
         "中生效，这样的行引擎当作注释跳过。写在命令之后的注释里或 /* */ 块注释里，它们只是普通"
         "文字，不屏蔽任何发现。"),
     "mov x, 0x10 // quorvane-disable-next-line hex-prefix",
     "// quorvane-disable-next-line hex-prefix\nmov x, 0x10"},
    {codes::missingInclude, W, M, translatable("找不到 #inc 的文件"),
     translatable(
         "载入时 #inc 把所指文件的各行放在这一行的位置。文件不存在时，引擎不包含任何内容，也不报"
         "错，文件中的标签和变量都不存在。不带盘符和反斜杠的文件名在最后读入的脚本文件所在的文件"
         "夹中查找。"),
     "#inc \"missing.txt\"", "#inc \"lib.txt\""},
    {codes::missingLabel, E, F, translatable("跳转目标不是本脚本的标签"),
     translatable(
         "跳转和调用的目标，以及 EOB、EOE、BPGOTO 等的标签操作数，须是本脚本或其 #inc 文件中定义的"
         "标签，或存有标签名的变量。标签区分大小写。找不到这个标签时，执行到这一步引擎报错。"),
     "start:\njmp Start", "start:\njmp start"},
    {codes::notAValue, E, F, translatable("操作数不是值"),
     translatable(
         "引擎计算的操作数由数、字符串、变量、寄存器、标志和 [内存] 以运算符连接而成。两个词并排"
         "（如从调试器里抄来的汇编 dword ptr "
         "ds:[esi]），或含有冒号、反斜杠这样不属于任何值的字符时，"
         "引擎算不出它，执行时出错。汇编指令请写在 EXEC 与 ENDE 之间。没有加双引号的文字（msg "
         "请再试一次 !）也不是值。名字含有运算符时（var ->>EP），VAR、MOV、跳转等先计算它，运算符"
         "两旁不是值的部分同样出错。"),
     "mov x, dword ptr ds:[esi]", "mov x, [esi]"},
    {codes::oneCharacterLine, W, M, translatable("只有一个字符的行不会执行"),
     translatable(
         "去掉首尾空白后只剩一个字符的行，引擎当作注释，不执行。这样单独的一个字母或数字多半是没"
         "写完的命令。"),
     "r", "ret"},
    {codes::operandCount, E, F, translatable("操作数的个数不对"),
     translatable(
         "引擎的每个命令只接受一定个数的操作数（以逗号分隔，双引号中的逗号不算），个数不对时执行"
         "到这一行出错。命令目录中的语法行写明了每个命令的操作数。"),
     "add x", "add x, 1"},
    {codes::operatorInCharacter, E, F, translatable("字符在代码页 936 中的第二个字节是运算符"),
     translatable(
         "引擎在文件的字节中查找运算符 + - * / & | ^ > <。代码页 936（GBK）中有的汉字的第二个字节"
         "是 5E（^）或 7C（|），如“區”是 85 5E：含有这样的字的名字或操作数，引擎当作表达式，在这个"
         "字节处拆开计算，执行时出错；这样的名字也建不成变量（MOV 和 VAR 先计算名字），用作标签时"
         "跳转到不了它。请换一个字或换一个名字；字符串中的这样的字不受影响。"),
     "mov 區域, 1", "mov 区域, 1"},
    {codes::quotedKeyword, E, F, translatable("关键字操作数加了引号"),
     translatable(
         "GMI、GMA、GMEMI、GMEXP、GMIMP、GCI、GOPI、GPI、OLLY、CLOSE、REF 和 GSL 自己给关键字加上"
         "引号再比较，所以写成 \"CODEBASE\" 的关键字永远不匹配，执行时出错；RBP \"STRICT\" 不报错，"
         "只做非严格的恢复。关键字不加引号。"),
     "gmi eip, \"CODEBASE\"", "gmi eip, CODEBASE",
     translatable("RBP 的 \"STRICT\" 是警告，其他命令的关键字是错误")},
    {codes::registerCase, E, F, translatable("寄存器名必须小写"),
     translatable(
         "引擎判断“是不是寄存器”时不分大小写，取值时却只认小写：作为源操作数的 EAX、EIP 等执行时"
         "出错；作为 MOV 或 POP 的目标时报告成功，寄存器却不变（Eax 碰巧可以，Eip 从来不行）。"
         "寄存器名一律写成小写。"),
     "mov x, EAX", "mov x, eax", translatable("作为源操作数是错误，作为 MOV 或 POP 的目标是警告")},
    {codes::semicolonNotComment, E, F, translatable("同一行有 // 时 ; 不是注释"),
     translatable(
         "一行中有 // 时，引擎不把 ; 当作注释：“; 说明”留在命令中，执行时通常出错。整行以 ; 开头"
         "又含有 // 的行作为命令“;”执行，引擎报错“No such command”。"),
     "mov x, 1 ; 说明 // 更多", "mov x, 1 // 说明 更多",
     translatable("整行以 ; 开头、或操作数因此出错时是错误，操作数照样可用时是警告，在不带操作数的"
                  "命令之后是提示")},
    {codes::singleOperandComma, E, F, translatable("只带一个操作数的命令不按逗号拆分"),
     translatable(
         "只接受一个操作数的命令把命令名之后的全部文字当作那一个操作数，逗号不拆分它：多写的操作"
         "数粘在第一个上，需要数或标签的地方执行时出错。"),
     "bp eip, 1", "bp eip", translatable("需要数、文字或标签的操作数是错误，其他操作数是警告")},
    {codes::slashesInQuotes, W, M, translatable("双引号之间的 // 不是注释"),
     translatable(
         "引擎只看一行中的第一个 //：它位于本行第一个与最后一个双引号之间时是文字，引擎不去掉注释，"
         "同一行后面的 // 和 ; 也不开始注释。log \"a\" // 说 \"b\" 和 msg \"见 http://x\" // 说明 "
         "中的注释都成了操作数的一部分：接受文字的命令在操作数仍以双引号开始和结束时照样执行，否则"
         "执行时出错。"),
     "log \"a\" // 说 \"b\"", "log \"a\" // 说 b",
     translatable("操作数因此出错时是错误，否则是警告")},
    {codes::strayElseEndif, W, M, translatable("ELSE 或 ENDIF 之前没有 IF"),
     translatable(
         "前面没有未结束的 IF 命令时，ENDIF 什么也不做；执行到这样的 ELSE 时，引擎当作 IF 块的条件"
         "成立部分已经结束，向后查找 ENDIF。多半是 IF 那一行写错了或被删去了。"),
     "endif", "ifeq x, 1\nendif"},
    {codes::typographicQuotes, E, F, translatable("操作数用了弯引号，不是字符串"),
     translatable(
         "引擎只把直双引号 \" 当作字符串的引号。在文字处理软件中写成的弯引号“ ”和‘ ’，代码页 1252 "
         "中的弯引号（字节 93 和 94），以及以 UTF-8 存入的弯引号（字节 E2 80 9C 和 E2 80 9D，单引号"
         "是 E2 80 98 和 E2 80 99，GBK 把这些字节和后面的字节读成别的字符），引擎都不认：以它们开头"
         "的操作数不是字符串，要求文字或数值的地方执行时出错。把两端换成直双引号。"),
     "msg “你好”", "msg \"你好\""},
    {codes::unclosedIf, E, F, translatable("IF 块没有对应的 ENDIF"),
     translatable(
         "条件不成立时，引擎从 IF 那一行向后查找配对的 ELSE 或 ENDIF：以 if 开头的每一行都算作嵌套"
         "的 IF，连 if_ok: 这样的标签也算。找不到时引擎报错“IF needs ENDIF”；执行到没有 ENDIF 的 "
         "ELSE 时报错“ELSE needs ENDIF”。"),
     "ifeq x, 1\nmsg \"相等\"", "ifeq x, 1\nmsg \"相等\"\nendif"},
    {codes::unclosedString, E, F, translatable("字符串缺少结尾的双引号"),
     translatable(
         "带引号的操作数须以双引号开始，并以双引号结束；双引号个数为奇数的操作数执行时出错。"),
     "msg \"abc", "msg \"abc\""},
    {codes::uncreatableName, E, F, translatable("MOV 或 POP 创建不了的变量名"),
     translatable(
         "MOV 和 POP 的目标不是已有的变量时，引擎创建这个变量，但只创建首字节不小于 A（0x41，按无"
         "符号字节比较）的名字：以字母、_ 或汉字开头的都可以，以数字、$、@、! 或别的 ASCII 符号开"
         "头的不行。MOV 到这样一个没有声明过的名字时执行出错；POP 照样让 esp 加 4 并报告成功，却不"
         "创建变量，取出的值就丢了。$RESULT 这些引擎自己的变量和标志 !ZF 等不在此列。"),
     "mov 1st, 0", "mov first, 0", translatable("MOV 是错误，POP 是警告")},
    {codes::unknownCommand, E, F, translatable("未知命令"),
     translatable("引擎把命令名转成小写，在自己的命令表中查找；找不到时，执行到这一行报错“No such "
                  "command”（载入时不报）。命令目录中的命令和引擎命令表中的命令都认得。"),
     "mvo x, 1", "mov x, 1"},
    {codes::unknownSuppression, W, S, translatable("quorvane-disable 指令中的代码不存在"),
     translatable(
         "quorvane-disable 和 quorvane-disable-next-line 之后是用逗号分开的代码，每个代码屏蔽一种"
         "发现。不存在的代码（多半是拼错了）不屏蔽任何发现；没有代码的指令也是如此。"
         "quorvane --help 列出全部代码。"),
     "// quorvane-disable hex-prefx\nmov x, 0x10", "// quorvane-disable hex-prefix\nmov x, 0x10"},
    {codes::utf16File, E, F, translatable("文件是 UTF-16 编码"),
     translatable(
         "引擎按字节读取脚本，以代码页 936（GBK）理解它。UTF-16 的文件在每个 ASCII 字符旁都有一个 "
         "NUL "
         "字节，引擎读到的没有一行是它认得的命令，脚本在第一步就出错。请把文件另存为代码页 936"
         "（GBK）。例中 <FF FE> 这样写在尖括号里的是文件的字节。"),
     "<FF FE>m<00>o<00>v<00> <00>x<00>,<00> <00>1<00>", "mov x, 1"},
    {codes::utf8Bom, E, F, translatable("文件以 UTF-8 字节顺序标记开头"),
     translatable(
         "有的编辑器在文件开头写入 UTF-8 的字节顺序标记 EF BB BF（U+FEFF）。引擎不跳过这个标记："
         "它留在第 1 行的开头，不论这一行原来是注释、块注释还是命令，都成了一个未知命令，脚本在第一"
         "步就报错“No such command”；第 1 行是标签时，标签名带上了这个标记。请去掉这个标记，把文件"
         "存为代码页 936（GBK）。例中 <EF BB BF> 这样写在尖括号里的是文件的字节。"),
     "<EF BB BF>// 说明", "// 说明"},
};

// Being constexpr, this can run inside the static_assert below. It looks at the names only, so
// texts, levels and examples can change freely without touching the order.
constexpr bool inNameOrder()
{
    // Starts at the second row because each row is compared with the one before it. Neighbours in
    // order are enough to prove the whole table in order.
    for (std::size_t i = 1; i < std::size(table); ++i) {
        // The negated less-than also refuses two equal names, so a code entered twice fails here
        // as well as one out of place. Names compare character by character: hex-like-variable
        // comes before hex-prefix because l is less than p, and utf16-file before utf8-bom because
        // 1 is less than 8, whatever the numbers mean.
        if (!(table[i - 1].name < table[i].name))
            return false;
    }
    return true;
}
// A row added in the wrong place stops the build. Without this check the binary search could walk
// past such a row and report an existing code as unknown. One check covers the translated tables
// too, since they are copies in the same order with the same names.
static_assert(inNameOrder(), "the codes are looked up by binary search");

} // namespace

// The span points into storage that lasts for the whole run, either the constant table or the
// static translations, so callers may keep it. What they keep stays in the language it was fetched
// in: after a change of language, only a new call gives the new texts.
std::span<const DiagnosticCode> diagnosticCodes()
{
    // Asked again on each call and not stored, so that the answer follows the language chosen now.
    const Language language = textLanguage();
    // The table is written in Chinese, so it is returned as it is. A run that only ever asks for
    // Chinese never reaches the static below and builds no translations.
    if (language.isChinese())
        return table;
    // Each language's table is made at the first look in it, for the whole run.
    using Table = std::array<DiagnosticCode, std::size(table)>;
    // The first call that gets this far builds the tables of all languages together, not just the
    // one asked for; later calls only index into them. The language rules let one thread run this
    // initialiser while others wait for it, so no lock is needed. The vector is const afterwards,
    // which keeps its rows at fixed addresses for the spans and pointers handed out.
    static const std::vector<Table> translations = [] {
        std::vector<Table> all;
        // The tables are stored in the order of Language::all(), and the return below picks one by
        // language.index(). The two must number the languages alike, or a caller would get the
        // texts of another language.
        for (const Language other : Language::all()) {
            Table copy;
            // Copies whole rows first, so that name, level, kind and both examples carry over
            // unchanged and only the explanatory texts are replaced. The examples therefore keep
            // their Chinese strings and comments in each language.
            std::copy(std::begin(table), std::end(table), copy.begin());
            for (DiagnosticCode &code : copy) {
                // The row holds only a view, so the characters translationOf gives must last as
                // long as these static tables. A view of a temporary string would dangle as soon
                // as this statement ends.
                code.summary = translationOf(other, code.summary);
                code.explanation = translationOf(other, code.explanation);
                // An empty note says that the level doesn't depend on the case. It is left out of
                // the translation so that it stays empty and can still be told from a real note.
                if (!code.levelNote.empty())
                    code.levelNote = translationOf(other, code.levelNote);
            }
            // The vector may move its tables while it grows, which does no harm here: no span into
            // it has been handed out before the initialiser returns.
            all.push_back(copy);
        }
        return all;
    }();
    // The array turns into a span over its rows in the static vector; nothing is copied per call.
    return translations[language.index()];
}

// Gives null for a name that isn't in the table. The match is exact and case matters, so neither
// Hex-Prefix nor hex finds hex-prefix. The row pointed to lasts for the whole run, with its texts
// in the language chosen at the time of the call.
const DiagnosticCode *findDiagnosticCode(std::string_view name)
{
    // Fetched once and kept, so that begin and end belong to the same table. Two separate calls
    // could return different tables if the language changed between them.
    const auto codes = diagnosticCodes();
    // Finds the first row whose name is not less than the wanted one, which need not be a match:
    // hex lands on hex-like-variable, and a name after utf8-bom lands on the end.
    const auto found = std::lower_bound(
        codes.begin(), codes.end(), name,
        [](const DiagnosticCode &code, std::string_view wanted) { return code.name < wanted; });
    // The end test has to come first, because the end can't be dereferenced. The comparison then
    // turns a mere neighbour into null, as with hex above.
    return found != codes.end() && found->name == name ? &*found : nullptr;
}

// Drops the hyphens and raises the letter after each: utf8-bom becomes Utf8Bom. An empty name
// gives an empty word.
std::string upperCamelName(std::string_view name)
{
    std::string word;
    // Starts as true so that the first letter of the name is raised as well, without a hyphen
    // before it.
    bool start = true;
    for (const char c : name) {
        // The hyphen itself is not written. Several in a row act as one, and one at the end leaves
        // nothing behind.
        if (c == '-') {
            start = true;
            continue;
        }
        // Only a to z are raised, by plain arithmetic that no locale can alter; other characters
        // pass through as they are. In bom, b is 0x62, less 0x61 plus 0x41 gives 0x42, B.
        word += start && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        // Cleared by whatever character was written, so a word that starts with a digit keeps its
        // next letter small: x-1a gives X1a.
        start = false;
    }
    return word;
}

} // namespace quorvane::language
