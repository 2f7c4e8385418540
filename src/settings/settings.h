#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace velmora {

// The eight settings kept in "config.ini", section "Data", as the texts read;
// conversions say when a text cannot be used (start-up then leaves its target alone).
struct Settings {
    QString state;
    QString background;
    QString backgroundIndex;
    QString font;
    QString fontIndex;
    QString gridlines;
    QString font2;
    QString language;

    static Settings defaults();
    // Reads the eight keys, in order, with their defaults.
    static Settings read(const QString &iniPath);
    // Writes the eight keys, in order. Returns false when a write failed.
    bool write(const QString &iniPath) const;

    std::optional<int> windowState() const;        // 0 normal, 1 minimised, 2 maximised
    std::optional<qint32> backgroundColor() const; // a colour value
    std::optional<qint32> fontColor() const;
    bool gridlinesOn() const; // a number other than 0; anything else is off

    // A text read as a number the way the settings are: blanks around it allowed.
    static std::optional<double> toNumber(const QString &text);
    // A number rounded to a whole number, halves to even; nothing when out of range.
    static std::optional<qint32> toInt32(const QString &text);
};

namespace settingkey {
inline constexpr QStringView state = u"State";
inline constexpr QStringView background = u"Background";
inline constexpr QStringView backgroundIndex = u"Background index";
inline constexpr QStringView font = u"Font";
inline constexpr QStringView fontIndex = u"Font index";
inline constexpr QStringView gridlines = u"Gridlines";
inline constexpr QStringView font2 = u"Font2";
inline constexpr QStringView language = u"Language";
} // namespace settingkey

} // namespace velmora
