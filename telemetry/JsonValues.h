#pragma once
// Reading numbers and texts out of JSON that came from the network or the settings file.
#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <cmath>
#include <optional>

namespace json {

// A JSON number, or a text holding one. Null, true/false, arrays, objects, texts that are
// not numbers and non-finite values ("nan", "inf") are not numeric.
inline std::optional<double> numericValue(const QJsonValue& v)
{
    double d = 0;
    if (v.isDouble()) {
        d = v.toDouble();
    } else if (v.isString()) {
        bool ok = false;
        d = v.toString().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

// Undefined (a missing member or item) and null both count as absent.
inline bool isPresent(const QJsonValue& v) { return !v.isUndefined() && !v.isNull(); }

// A number's text form: whole numbers without a fraction, others with up to 14 digits.
inline QByteArray numberText(double d) { return QByteArray::number(d, 'g', 14); }

// A text as UTF-8, or a number in its text form; none for anything else.
inline std::optional<QByteArray> textValue(const QJsonValue& v)
{
    if (v.isString())
        return v.toString().toUtf8();
    if (v.isDouble() && std::isfinite(v.toDouble()))
        return numberText(v.toDouble());
    return std::nullopt;
}

// A whole number in lo..hi, or none: a safe way from a double to an integer.
inline std::optional<qint64> wholeNumberIn(double d, qint64 lo, qint64 hi)
{
    if (!(d >= double(lo) && d <= double(hi)) || std::floor(d) != d)
        return std::nullopt;
    return qint64(d);
}

} // namespace json
