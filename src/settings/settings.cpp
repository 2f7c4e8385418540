/*
 * Holds the settings as the texts they are stored as and turns them into numbers only on request.
 * Reading and writing walk one table of keys and members, so both cover the same keys in the same
 * order, and reading takes its fallbacks from defaults. The typed getters go through toNumber,
 * most of them by way of toInt32, and get an empty optional for a text that cannot be used. The
 * text itself is not corrected, so writing stores it again as it was read.
 */
#include "settings.h"

#include "colorpalette.h"
#include "fixedtexts.h"
#include "profilefile.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace velmora {

namespace {

// The keys in the order they are read and written, with the field that holds each.
struct Field {
    QStringView key;
    // A pointer to a member names the field without an object, so the same row serves to fill a
    // new Settings in read and to take from the current one in write.
    QString Settings::*member;
};

// A new setting needs a row here besides its key and its member, or it is neither read nor
// written; it also needs a line in defaults, or its fallback is an empty text.
constexpr Field fields[] = {
    {settingkey::state, &Settings::state},
    {settingkey::background, &Settings::background},
    {settingkey::backgroundIndex, &Settings::backgroundIndex},
    {settingkey::font, &Settings::font},
    {settingkey::fontIndex, &Settings::fontIndex},
    {settingkey::gridlines, &Settings::gridlines},
    {settingkey::font2, &Settings::font2},
    {settingkey::language, &Settings::language},
};

} // namespace

Settings Settings::defaults() {
    Settings s;
    s.state = QString::number(0);
    s.background = QString::number(colorvalue::white);
    s.backgroundIndex = QString::number(0);
    s.font = QString::number(colorvalue::black);
    s.fontIndex = QString::number(1);
    s.gridlines = QString::number(1);
    s.font2 = fixedtexts::fontNames[0].toString();
    s.language = fixedtexts::englishLanguage.toString();
    return s;
}

Settings Settings::read(const QString &iniPath) {
    const Settings fallback = defaults();
    Settings s;
    // The default stands in only where readData hands it back. A text that is present but no
    // usable number is kept, and is turned down later by the getters.
    for (const Field &f : fields)
        s.*f.member = profilefile::readData(iniPath, f.key.toString(), fallback.*f.member);
    return s;
}

bool Settings::write(const QString &iniPath) const {
    bool ok = true;
    // writeData comes before "&& ok", so the remaining keys are still written after one has
    // failed, and the result stays false.
    for (const Field &f : fields)
        ok = profilefile::writeData(iniPath, f.key.toString(), this->*f.member) && ok;
    return ok;
}

std::optional<int> Settings::windowState() const {
    const std::optional<qint32> value = toInt32(state);
    // The limits apply after rounding: "2.5" goes to the even 2 and passes, while "2.6" becomes 3
    // and gives nothing.
    if (!value || *value < 0 || *value > 2)
        return std::nullopt;
    return *value;
}

std::optional<qint32> Settings::backgroundColor() const {
    return toInt32(background);
}

std::optional<qint32> Settings::fontColor() const {
    return toInt32(font);
}

bool Settings::gridlinesOn() const {
    const std::optional<double> value = toNumber(gridlines);
    // The test uses the unrounded number, so "0.4" counts as on although toInt32 would make it 0.
    return value && *value != 0;
}

std::optional<double> Settings::toNumber(const QString &text) {
    // The C locale: a stored number reads the same on every system.
    bool ok = false;
    const double value = QLocale::c().toDouble(QStringView(text).trimmed(), &ok);
    // The finite check also protects toInt32: a NaN makes both of its range comparisons false and
    // would otherwise reach the cast.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint32> Settings::toInt32(const QString &text) {
    const std::optional<double> value = toNumber(text);
    if (!value)
        return std::nullopt;
    // Halves go to the even neighbour (the default rounding mode), as the platform's
    // conversion of a text to a whole number does.
    const double rounded = std::nearbyint(*value);
    // The range is tested on the rounded double, before the cast, because casting a value that
    // does not fit is undefined. 2147483647.4 rounds to 2147483647 and passes; 2147483647.5 rounds
    // to 2147483648 and is refused.
    if (rounded < double(std::numeric_limits<qint32>::min()) ||
        rounded > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(rounded);
}

} // namespace velmora
