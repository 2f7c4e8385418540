/*
 * Holds the fixed wording, file names and name lists as compile-time views of UTF-16 literals. The
 * literals last as long as the program, so the views can be kept and copied freely. Two of the
 * arrays also carry meaning in their order, which other code refers to by index.
 */
#pragma once

#include <QStringView>

#include <array>

namespace velmora::fixedtexts {

// Texts that are not translated and stay the same in every language.
inline constexpr QStringView programTitle = u"Velmora";
inline constexpr QStringView defaultFileName = u"Table1.vmd";
// Captions and patterns alternate, separated by bars, unlike pdfFileFilter below, which has the
// pattern in brackets as Qt's file dialogs take it. One form cannot stand in for the other.
inline constexpr QStringView tableFileFilter = u"Velmora Data tables (*.vmd)|*.vmd|All files|*.*|";
inline constexpr QStringView errorOnLoad = u"Error on load";
inline constexpr QStringView sysInfoUnavailable =
    u"La información del sistema no está disponible en este momento";
inline constexpr QStringView officialSiteUrl = u"https://velmora.app/";
inline constexpr QStringView settingsFileName = u"config.ini";
inline constexpr QStringView recentFileName = u"recent.ini";
inline constexpr QStringView languagesFolder = u"Languages";
// Includes the dot, whereas pdfSuffix does not.
inline constexpr QStringView languageFileSuffix = u".lng";
inline constexpr QStringView iniSection = u"Data";

// English must stay first, because englishLanguage is taken from index 0.
inline constexpr std::array<QStringView, 6> languageNames = {
    u"English", u"Español", u"Deutsch", u"Français", u"Italiano", u"Português"};
inline constexpr QStringView englishLanguage = languageNames[0];
// fontsubstitutions.cpp ties its replacement faces to these positions: index 1, Tahoma, gets
// DejaVu Sans Condensed first. Reordering the names here would hand each moved font another's
// faces, and a name added without an entry there would get an empty list.
inline constexpr std::array<QStringView, 4> fontNames = {u"MS Sans Serif", u"Tahoma",
                                                         u"Times New Roman", u"Verdana"};

// Printing without a printer: the one message and the PDF offered instead.
inline constexpr QStringView printerUnavailable =
    u"No printer is available, so the table could not be printed.";
inline constexpr QStringView printerFailed =
    u"The printer reported an error, so the table could not be printed.";
inline constexpr QStringView offerPdf = u"Do you want to save the pages as a PDF file instead?";
inline constexpr QStringView pdfSaveTitle = u"Save as PDF";
inline constexpr QStringView pdfFileFilter = u"PDF files (*.pdf)";
inline constexpr QStringView pdfSuffix = u"pdf";
inline constexpr QStringView pdfWriteFailed = u"The PDF file could not be written:";

// The About dialog's rights notice, with the attribution of the program icon.
inline constexpr QStringView aboutRightsNotice =
    u"Velmora \u00A9 Corvane. All rights reserved.\n"
    u"Program icon: original artwork drawn for Velmora, distributed with it under the same "
    u"terms.";

} // namespace velmora::fixedtexts
