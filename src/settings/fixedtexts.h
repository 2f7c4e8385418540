#pragma once

#include <QStringView>

#include <array>

namespace velmora::fixedtexts {

// Texts that are not translated and stay the same in every language.
inline constexpr QStringView programTitle = u"Velmora";
inline constexpr QStringView defaultFileName = u"Table1.vmd";
inline constexpr QStringView tableFileFilter = u"Velmora Data tables (*.vmd)|*.vmd|All files|*.*|";
inline constexpr QStringView errorOnLoad = u"Error on load";
inline constexpr QStringView sysInfoUnavailable =
    u"La información del sistema no está disponible en este momento";
inline constexpr QStringView officialSiteUrl = u"https://velmora.app/";
inline constexpr QStringView settingsFileName = u"config.ini";
inline constexpr QStringView languagesFolder = u"Languages";
inline constexpr QStringView languageFileSuffix = u".lng";
inline constexpr QStringView iniSection = u"Data";

inline constexpr std::array<QStringView, 6> languageNames = {
    u"English", u"Español", u"Deutsch", u"Français", u"Italiano", u"Português"};
inline constexpr QStringView englishLanguage = languageNames[0];
inline constexpr std::array<QStringView, 4> fontNames = {u"MS Sans Serif", u"Tahoma",
                                                         u"Times New Roman", u"Verdana"};

} // namespace velmora::fixedtexts
