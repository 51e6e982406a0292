#include "telemetry/NameText.h"

namespace names {
namespace {

// Windows-1252 0x80-0x9F; the five unassigned bytes keep their Latin-1 code points.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void appendUtf8(QByteArray& out, char16_t c)
{
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

// The length of the valid sequence starting at bytes[i]; 0 when none is; -1 when the bytes
// up to the end are a valid start of one.
int sequenceLength(QByteArrayView bytes, qsizetype i)
{
    const auto b = [&](qsizetype k) { return quint8(bytes[k]); };
    const quint8 lead = b(i);
    if (lead < 0x80)
        return 1;
    int len = 0;
    quint8 lo = 0x80, hi = 0xBF; // the range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        if (lead == 0xE0)
            lo = 0xA0; // overlong
        else if (lead == 0xED)
            hi = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        if (lead == 0xF0)
            lo = 0x90;
        else if (lead == 0xF4)
            hi = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }
    for (int k = 1; k < len; ++k) {
        if (i + k >= bytes.size())
            return -1;
        const bool ok = k == 1 ? b(i + 1) >= lo && b(i + 1) <= hi : (b(i + k) & 0xC0) == 0x80;
        if (!ok)
            return 0;
    }
    return len;
}

} // namespace

qsizetype validUtf8Prefix(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int len = sequenceLength(bytes, i);
        if (len <= 0)
            break;
        i += len;
    }
    return i;
}

QByteArray rawNameText(QByteArrayView bytes, bool cutAtEnd)
{
    const qsizetype valid = validUtf8Prefix(bytes);
    if (valid == bytes.size())
        return bytes.toByteArray();
    if (cutAtEnd && sequenceLength(bytes, valid) < 0)
        return bytes.first(valid).toByteArray();
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const quint8 c = quint8(ch);
        appendUtf8(out, c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : char16_t(c));
    }
    return out;
}

} // namespace names
