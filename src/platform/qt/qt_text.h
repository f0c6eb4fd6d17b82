#pragma once

#include <QFile>
#include <QString>
#include <QTextDocument>

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvane {

// The core's text is UTF-8; this is where it meets Qt's.
inline QString toQString(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string toUtf8(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The text as the core's UTF-16 column conversions read it, valid while the string is unchanged.
inline std::u16string_view toU16View(const QString &text)
{
    const QStringView view(text);
    return {view.utf16(), static_cast<std::size_t>(view.size())};
}

// A tooltip shows text that looks like markup as markup; script text and catalogue text are
// shown as the characters they are.
inline QString toolTipText(const QString &plain)
{
    return Qt::convertFromPlainText(plain, Qt::WhiteSpaceNormal);
}

inline std::filesystem::path toPath(const QString &path)
{
#ifdef Q_OS_WIN
    // Windows paths are UTF-16 throughout; the 8-bit code page would lose characters.
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

} // namespace quorvane
