#pragma once
// Texts of the game's name fields in raw mode: UTF-8 as sent when it is valid, else read as
// the single-byte Windows code page (Latin-1 with the printable 0x80-0x9F of Windows-1252)
// and stored as UTF-8.
#include <QByteArray>
#include <QByteArrayView>

namespace names {

// The length of the longest prefix of bytes that is whole, valid UTF-8 (no overlong forms,
// no surrogates, nothing above U+10FFFF).
qsizetype validUtf8Prefix(QByteArrayView bytes);

// bytes as UTF-8. cutAtEnd: the text ran to the end of its field, so an incomplete last
// character of a valid UTF-8 text is a cut, not another encoding, and is left out.
QByteArray rawNameText(QByteArrayView bytes, bool cutAtEnd);

} // namespace names
