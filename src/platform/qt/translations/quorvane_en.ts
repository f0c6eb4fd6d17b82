<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>quorvane::AboutBox</name>
    <message>
        <source>程序名称：Quorvane</source>
        <translation>Program: Quorvane</translation>
    </message>
    <message>
        <source>程序版本：V1.0</source>
        <translation>Version: V1.0</translation>
    </message>
    <message>
        <source>制作日期：2006-8-23</source>
        <translation>Date: 2006-8-23</translation>
    </message>
    <message>
        <source>支持论坛：</source>
        <translation>Forum:</translation>
    </message>
    <message>
        <source>作  者：Halvestre</source>
        <translation>Author: Halvestre</translation>
    </message>
    <message>
        <source>联系QQ：</source>
        <translation>QQ: </translation>
    </message>
    <message>
        <source>E-mail：</source>
        <translation>E-mail: </translation>
    </message>
    <message>
        <source>Miroquet论坛</source>
        <translation>Miroquet forum</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>无法打开论坛网页：</source>
        <translation>Cannot open the forum&apos;s page: </translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
</context>
<context>
    <name>quorvane::AddCommandDialog</name>
    <message>
        <source>添加函数</source>
        <translation>Add command</translation>
    </message>
    <message>
        <source>编  号</source>
        <translation>Index</translation>
    </message>
    <message>
        <source>函数名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>参  数</source>
        <translation>Syntax</translation>
    </message>
    <message>
        <source>相关信息</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>函数添加成功！</source>
        <translation>The command has been added.</translation>
    </message>
    <message>
        <source>恭喜</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>请输入完整信息！</source>
        <translation>Please fill in every field.</translation>
    </message>
    <message>
        <source>函数数量已达上限，不能再添加！</source>
        <translation>The catalogue is full: no more commands can be added.</translation>
    </message>
    <message>
        <source>输入中含有 GBK 编码无法表示的字符！</source>
        <translation>The input has a character that GBK cannot represent.</translation>
    </message>
    <message>
        <source>函数名、参数和相关信息中不能含有换行符！</source>
        <translation>The name, syntax and description cannot contain line breaks.</translation>
    </message>
    <message>
        <source>函数添加失败：无法写入 Chinese.lst！</source>
        <translation>The command was not added: Chinese.lst cannot be written.</translation>
    </message>
</context>
<context>
    <name>quorvane::MainWindow</name>
    <message>
        <source>函数列表</source>
        <translation>Commands</translation>
    </message>
    <message>
        <source>相关信息</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>文件(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>新建文件</source>
        <translation>New</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>保存文件</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>其它(&amp;O)</source>
        <translation>&amp;Other</translation>
    </message>
    <message>
        <source>总在最前(&amp;O)</source>
        <translation>Always on t&amp;op</translation>
    </message>
    <message>
        <source>添加函数(&amp;T)</source>
        <translation>&amp;Add command</translation>
    </message>
    <message>
        <source>事例脚本(&amp;E)</source>
        <translation>&amp;Example scripts</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>关于(&amp;A)</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>OllyDBG Script脚本文件 Chinese.lst 不存在，请重新安装程序！</source>
        <translation>The OllyDBG script catalogue Chinese.lst does not exist. Please install the program again.</translation>
    </message>
    <message>
        <source>脚本第 %1 行的字符“%2”（%3）无法用 GBK 编码表示，文件未保存！</source>
        <translation>The character “%2” (%3) on line %1 of the script cannot be represented in GBK. The file was not saved.</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>已经存在，是否覆盖？</source>
        <translation> already exists. Replace it?</translation>
    </message>
    <message>
        <source>文件保存成功！</source>
        <translation>The file has been saved.</translation>
    </message>
    <message>
        <source>恭喜</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>文件保存失败！</source>
        <translation>The file could not be saved.</translation>
    </message>
    <message>
        <source>事例文件不存在！</source>
        <translation>The example file does not exist.</translation>
    </message>
    <message>
        <source>取消置顶(&amp;C)</source>
        <translation>&amp;Cancel always on top</translation>
    </message>
</context>
<context>
    <name>quorvane::ScriptFileDialog</name>
    <message>
        <source>文本文档(*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
</context>
<context>
    <name>quorvane::ScriptNavigator</name>
    <message>
        <source>
按 Ctrl+. </source>
        <translation>
Ctrl+.: </translation>
    </message>
    <message>
        <source>（仅为建议）</source>
        <translation> (only a suggestion)</translation>
    </message>
    <message>
        <source>转到行</source>
        <translation>Go to line</translation>
    </message>
    <message>
        <source>重命名</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>光标处没有能自动修正的标记</source>
        <translation>There is no mark with an automatic fix at the cursor</translation>
    </message>
    <message>
        <source>行号（1 - %1，按引擎的行计，单独的 CR 不换行）：</source>
        <translation>Line (1 - %1, counted as the engine counts lines: a lone CR does not end one):</translation>
    </message>
</context>
</TS>
