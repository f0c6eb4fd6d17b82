#include "script_styles.h"

#include <QPalette>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvane {
namespace {

using language::TokenKind;

struct TokenStyle
{
    TokenKind kind;
    QRgb light; // 0: the editor's text colour
    QRgb dark;
    bool bold;
    bool italic;
};

// Light colours keep 4.5:1 contrast on white, dark ones on #1e1e1e.
constexpr TokenStyle tokenStyles[] = {
    {TokenKind::KnownCommand, 0x0033b3, 0x6cb6ff, true, false},
    {TokenKind::UnknownCommand, 0, 0, true, false},
    {TokenKind::Directive, 0x871094, 0xd79bf5, true, false},
    {TokenKind::LabelDefinition, 0x8a4b00, 0xe5b567, true, false},
    {TokenKind::LabelReference, 0x8a4b00, 0xe5b567, false, false},
    {TokenKind::Register, 0x00696b, 0x4ec9b0, false, false},
    {TokenKind::ReservedVariable, 0x660e7a, 0xc586c0, false, true},
    {TokenKind::Variable, 0, 0, false, false},
    {TokenKind::Keyword, 0x6f42c1, 0xb392f0, false, false},
    {TokenKind::Number, 0x1750eb, 0x9cdcfe, false, false},
    {TokenKind::String, 0x067d17, 0x98c379, false, false},
    {TokenKind::ByteString, 0x0b6e4f, 0x7fd1ae, false, false},
    {TokenKind::MemoryBracket, 0, 0, true, false},
    {TokenKind::Operator, 0, 0, false, false},
    {TokenKind::Comment, 0x6a737d, 0x8b949e, false, true},
    // Text the debugger's assembler reads: none of the script's colours apply to it.
    {TokenKind::Assembler, 0, 0, false, false},
};

constexpr QRgb lightError = 0xd50000;
constexpr QRgb darkError = 0xff6b6b;
constexpr QRgb lightWarning = 0xc77c00;
constexpr QRgb darkWarning = 0xe2c04a;
// Information is marked softly, with a dotted line.
constexpr QRgb lightInfo = 0x4a7fb5;
constexpr QRgb darkInfo = 0x8fb8e0;

// The colours a label or variable is drawn in: its own, or a string's for a label's name
// moved into a variable, or a number's for a name that reads as one.
constexpr TokenKind nameKinds[] = {TokenKind::LabelDefinition, TokenKind::LabelReference,
                                   TokenKind::Variable, TokenKind::String, TokenKind::Number};

// Contrast ratio as the accessibility guidelines define it, 1 to 21.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF())
            + 0.0722 * channel(c.blueF());
    };
    const double x = luminance(a) + 0.05;
    const double y = luminance(b) + 0.05;
    return std::max(x, y) / std::min(x, y);
}

QColor blend(const QColor &base, const QColor &over, int percent)
{
    const auto mix = [percent](int a, int b) { return (a * (100 - percent) + b * percent) / 100; };
    return QColor(mix(base.red(), over.red()), mix(base.green(), over.green()),
                  mix(base.blue(), over.blue()));
}

} // namespace

bool ScriptStyles::isDark(const QPalette &palette)
{
    return palette.color(QPalette::Base).lightness() < 128;
}

ScriptStyles::ScriptStyles(const QPalette &palette)
{
    const bool dark = isDark(palette);
    for (const TokenStyle &style : tokenStyles) {
        QTextCharFormat &format = m_tokens[static_cast<int>(style.kind)];
        if (const QRgb colour = dark ? style.dark : style.light)
            format.setForeground(QColor(colour));
        if (style.bold)
            format.setFontWeight(QFont::Bold);
        if (style.italic)
            format.setFontItalic(true);
    }
    m_error = QColor(dark ? darkError : lightError);
    m_warning = QColor(dark ? darkWarning : lightWarning);
    m_info = QColor(dark ? darkInfo : lightInfo);

    // As much of the highlight as keeps every colour of a name readable: 4.5:1, or what it
    // has on the base where that is less.
    const QColor base = palette.color(QPalette::Base);
    const QColor highlight = palette.color(QPalette::Highlight);
    std::vector<QColor> inks {palette.color(QPalette::Text)};
    for (const TokenKind kind : nameKinds) {
        const QTextCharFormat &format = token(kind);
        if (format.hasProperty(QTextFormat::ForegroundBrush))
            inks.push_back(format.foreground().color());
    }
    constexpr int strongest = 30;
    constexpr int faintest = 5;
    int percent = strongest;
    for (; percent > faintest; --percent) {
        const QColor background = blend(base, highlight, percent);
        if (std::all_of(inks.begin(), inks.end(), [&](const QColor &ink) {
                return contrast(ink, background) >= std::min(4.5, contrast(ink, base));
            }))
            break;
    }
    m_useBackground = blend(base, highlight, percent);
}

const QTextCharFormat &ScriptStyles::token(language::TokenKind kind) const
{
    return m_tokens[static_cast<int>(kind)];
}

QColor ScriptStyles::markColour(language::Severity severity) const
{
    switch (severity) {
    case language::Severity::Error:
        return m_error;
    case language::Severity::Warning:
        return m_warning;
    case language::Severity::Info:
        break;
    }
    return m_info;
}

} // namespace quorvane
