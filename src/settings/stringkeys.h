/*
 * Turns one list of rows into compile-time data: a named constant for the text of each key, and an
 * array that joins each key to its English text and a window. The list is a macro that applies
 * another macro, X, to its rows; it is expanded twice with a different X, so the two results
 * cannot drift apart. The constants come first because the array is built from them. Both are
 * inline constants, so files that include the header share one definition and need no set-up. The
 * list macro stays defined afterwards, while the two row macros are removed.
 */
#pragma once

#include <QStringView>

// Every key of the string table with its built-in English text and the window
// that shows it, in each window's lookup order. The one place these are spelled.
#define VELMORA_STRING_KEYS(X)                                                                     \
    X(file_menu, u"File", Main)                                                                    \
    X(edit_menu, u"Edit", Main)                                                                    \
    X(tools_menu, u"Tools", Main)                                                                  \
    X(help_menu, u"Help", Main)                                                                    \
    X(opentabletitle_comdialog, u"Open table", Main)                                               \
    X(savetabletitle_comdialog, u"Save table", Main)                                               \
    X(savetableastitle_comdialog, u"Save table as ...", Main)                                      \
    X(error_msgbox, u"There are no items in the table", Main)                                      \
    X(newtabletitle, u"New table", Main)                                                           \
    X(newtableprompt, u"Are you sure you want to start a new table?", Main)                        \
    X(newcolumntitle, u"Add column", Main)                                                         \
    X(newcolumnprompt, u"Choose a title name for the new column", Main)                            \
    X(deleteentrytitle, u"Delete entry", Main)                                                     \
    X(deleteentryprompt, u"Are you sure you want to delete selected entry?", Main)                 \
    X(deleteentriestitle, u"Delete all entries", Main)                                             \
    X(deleteentriesprompt, u"Are you sure you want to delete all entries?", Main)                  \
    X(columnsamount, u"Columns:", Main)                                                            \
    X(entriesamount, u"Entries:", Main)                                                            \
    X(newtable_menu, u"New table", Main)                                                           \
    X(opentable_menu, u"Open table", Main)                                                         \
    X(savetable_menu, u"Save table", Main)                                                         \
    X(printtable_menu, u"Print table", Main)                                                       \
    X(close_menu, u"Close", Main)                                                                  \
    X(addcolumn_menu, u"Add column", Main)                                                         \
    X(addentry_menu, u"Add entry", Main)                                                           \
    X(editentry_menu, u"Edit selected entry", Main)                                                \
    X(editcolumncaption_frm, u"Edit column title", Main)                                           \
    X(deletecolumn_menu, u"Delete column", Main)                                                   \
    X(deleteentry_menu, u"Delete selected entry", Main)                                            \
    X(deleteallentries_menu, u"Delete all entries", Main)                                          \
    X(options_menu, u"Options", Main)                                                              \
    X(about_menu, u"About", Main)                                                                  \
    X(officialsite_menu, u"Official site", Main)                                                   \
    X(bycorvane, u"by Corvane", Main)                                                              \
    X(tableunsaved, u"Table not saved", Main)                                                      \
    X(undo_menu, u"Undo", Main)                                                                    \
    X(redo_menu, u"Redo", Main)                                                                    \
    X(addcolumn_step, u"add column", Main)                                                         \
    X(renamecolumn_step, u"rename column", Main)                                                   \
    X(deletecolumn_step, u"delete column", Main)                                                   \
    X(addentry_step, u"add entry", Main)                                                           \
    X(editentry_step, u"edit entry", Main)                                                         \
    X(deleteentry_step, u"delete entry", Main)                                                     \
    X(deleteallentries_step, u"delete all entries", Main)                                          \
    X(sort_step, u"sort", Main)                                                                    \
    X(columntype_step, u"column type", Main)                                                       \
    X(replace_step, u"replace", Main)                                                              \
    X(savechangesprompt, u"Save changes to %1?", Main)                                             \
    X(savechangessave, u"Save", Main)                                                              \
    X(savechangesdontsave, u"Don't save", Main)                                                    \
    X(savechangescancel, u"Cancel", Main)                                                          \
    X(recoveryprompt, u"Velmora ended without saving changes to %1. Restore them?", Main)          \
    X(recoveryrestore, u"Restore", Main)                                                           \
    X(recoverydiscard, u"Discard", Main)                                                           \
    X(recoveryunreadable, u"The recovery copy %1 cannot be read. It is kept as %2.", Main)         \
    X(newentrycaption_frm, u"New entry", NewEntry)                                                 \
    X(newentrycolumnlabel_frm, u"Column", NewEntry)                                                \
    X(newentrytextlabel_frm, u"Text", NewEntry)                                                    \
    X(newentryset_frm, u"Set field text", NewEntry)                                                \
    X(newentrycancel_frm, u"Cancel", NewEntry)                                                     \
    X(newentryedit_frm, u"Add entry", NewEntry)                                                    \
    X(editentrycaption_frm, u"Edit entry", EditEntry)                                              \
    X(editentrycolumnlabel_frm, u"Column", EditEntry)                                              \
    X(editentrytextlabel_frm, u"Text", EditEntry)                                                  \
    X(editentryset_frm, u"Set field text", EditEntry)                                              \
    X(editentrycancel_frm, u"Cancel", EditEntry)                                                   \
    X(editentryedit_frm, u"Edit entry", EditEntry)                                                 \
    X(editcolumnedit_frm, u"Edit", EditColumn)                                                     \
    X(deletecolumncaption_frm, u"Delete column", DeleteColumn)                                     \
    X(deletecolumndelete_frm, u"Delete", DeleteColumn)                                             \
    X(optionsbackgroundcaption_strip, u"Background", Options)                                      \
    X(optionsfontcaption_strip, u"Font", Options)                                                  \
    X(optionslanguagecaption_strip, u"Language", Options)                                          \
    X(optionsaccept_frm, u"Accept", Options)                                                       \
    X(optioncaption_frm, u"Options", Options)                                                      \
    X(optionsbackgroundlabel_frm, u"Table color:", Options)                                        \
    X(optionswhite_frm, u"White", Options)                                                         \
    X(optionsblack_frm, u"Black", Options)                                                         \
    X(optionsgray_frm, u"Gray", Options)                                                           \
    X(optionsyellow_frm, u"Yellow", Options)                                                       \
    X(optionsblue_frm, u"Blue", Options)                                                           \
    X(optionsred_frm, u"Red", Options)                                                             \
    X(optionsgreen_frm, u"Green", Options)                                                         \
    X(optionsorange_frm, u"Orange", Options)                                                       \
    X(optionspink_frm, u"Pink", Options)                                                           \
    X(optionsbackgroundgridlines_frm, u"Gridlines", Options)                                       \
    X(optionsfontcolorlabel_frm, u"Font color:", Options)                                          \
    X(optionsfonttypelabel_frm, u"Font type:", Options)                                            \
    X(optionslanguagelabel_frm, u"Interface language:", Options)                                   \
    X(optionslanguagereset_frm, u"*Language reset requires restart (click)", Options)              \
    X(aboutcaption_frm, u"About Velmora", About)                                                   \
    X(aboutversion_frm, u"1.0.0 Version, Multi-language", About)                                   \
    X(aboutinfo_frm,                                                                               \
      u"Effective and simple application that allows user to make organized tables with "          \
      u"specific columns and items content. Easy to use, hard to get something wrong with this "   \
      u"inevitable tool for every person that stores work or leisure information.",                \
      About)                                                                                       \
    X(aboutok_frm, u"OK", About)                                                                   \
    X(aboutsysinfo_frm, u"System info", About)                                                     \
    X(printpreview_menu, u"Print preview...", Main)                                                \
    X(manual_menu, u"Manual", Main)                                                                \
    X(nobrowser_msgbox, u"No web browser could be started. The address to open is:", Main)         \
    X(printpages_msgbox, u"Print %1 pages?", Main)                                                 \
    X(opening_progress, u"Opening %1...", Main)                                                    \
    X(saving_progress, u"Saving %1...", Main)                                                      \
    X(sorting_progress, u"Sorting...", Main)                                                       \
    X(restart_msgbox,                                                                              \
      u"Restart Velmora now so that the new language is used everywhere? The settings are stored " \
      u"first.",                                                                                   \
      Options)                                                                                     \
    X(find_menu, u"Find...", Main)                                                                 \
    X(replace_menu, u"Replace...", Main)                                                           \
    X(findlabel, u"Find:", Main)                                                                   \
    X(replacelabel, u"Replace with:", Main)                                                        \
    X(findscope, u"Where to look", Main)                                                           \
    X(findallcolumns, u"All columns", Main)                                                        \
    X(findmatchcase, u"Match case", Main)                                                          \
    X(findwholefield, u"Whole field", Main)                                                        \
    X(findregex, u"Regular expression", Main)                                                      \
    X(findprevious, u"Previous", Main)                                                             \
    X(findnext, u"Next", Main)                                                                     \
    X(findfilter, u"Show only matching entries", Main)                                             \
    X(replaceone, u"Replace", Main)                                                                \
    X(replaceall, u"Replace all", Main)                                                            \
    X(findclose, u"Close the find bar", Main)                                                      \
    X(findcount, u"%1 of %2", Main)                                                                \
    X(findtotal, u"%1 matches", Main)                                                              \
    X(findnomatch, u"No matches", Main)                                                            \
    X(findnotext, u"Type a text to find", Main)                                                    \
    X(findwrappedtop, u"Continued from the top", Main)                                             \
    X(findwrappedbottom, u"Continued from the bottom", Main)                                       \
    X(findsearching, u"Searching...", Main)                                                        \
    X(findshown, u"%1 of %2 entries shown", Main)                                                  \
    X(findreplaced, u"%1 fields replaced", Main)                                                   \
    X(findinvalid, u"Invalid regular expression: %1", Main)                                        \
    X(csvopenfilter, u"Tables and CSV files", Main)                                                \
    X(csvfilesfilter, u"CSV files", Main)                                                          \
    X(vmdsavetype, u"Velmora table", Main)                                                         \
    X(csvsavetype, u"CSV", Main)                                                                   \
    X(csvunclosedquote,                                                                            \
      u"In %1, the quote opened on line %2 is never closed. The rest of the file was read as "     \
      u"written, quotes included: check the entries from that line on.",                           \
      Main)                                                                                        \
    X(csvstrayquote,                                                                               \
      u"In %1, line %2 holds a quote inside a field. It was read as written: check that entry.",   \
      Main)                                                                                        \
    X(csvblanked,                                                                                  \
      u"Some fields in %1 hold tabs or line breaks. The table shows each as a blank, and saving "  \
      u"writes blanks in their place.",                                                            \
      Main)                                                                                        \
    X(cut_menu, u"Cut", Main)                                                                      \
    X(copy_menu, u"Copy", Main)                                                                    \
    X(copywithtitles_menu, u"Copy with column titles", Main)                                       \
    X(selectall_menu, u"Select all entries", Main)                                                 \
    X(insertentry_menu, u"Insert entry", Main)                                                     \
    X(deleteentries_step, u"delete entries", Main)                                                 \
    X(insertentry_step, u"insert entry", Main)                                                     \
    X(recentmissing_msgbox, u"%1 cannot be found. Remove it from the list of recent tables?",      \
      Main)                                                                                        \
    X(paste_menu, u"Paste", Main)                                                                  \
    X(paste_step, u"paste", Main)                                                                  \
    X(pastecolumns_msgbox,                                                                         \
      u"The pasted rows have more fields than the table has columns: %1 columns were added, "      \
      u"titled by their position.",                                                                \
      Main)                                                                                        \
    X(pasting_progress, u"Pasting...", Main)

namespace velmora {

// The window whose table lists a key first.
enum class StringWindow { Main, NewEntry, EditEntry, EditColumn, DeleteColumn, Options, About };

// Both views point at string literals, which last for the whole run, so an entry owns no text and
// is cheap to copy. The key identifies an entry; the English text does not, since "Cancel" belongs
// to savechangescancel, newentrycancel_frm and editentrycancel_frm alike. Marks such as %1 and %2,
// both present in recoveryunreadable, are held as plain characters and nothing in this header
// fills them. The order of the fields matters: the array below fills them by position, and as the
// first two have the same type, swapping them would still compile.
struct StringKey {
    QStringView key;
    QStringView englishDefault;
    StringWindow window;
};

// Named keys: key::file_menu is the text "file_menu".
namespace key {
// The # operator makes a narrow literal of the row's name, and the empty u"" in front joins with
// it into the UTF-16 literal that QStringView needs. The first row becomes a constant file_menu
// with the value u"file_menu". Identifier and text are thus one spelling: renaming a row also
// changes the text used for lookups, and code that still uses the old constant stops compiling. A
// name must be a valid C++ identifier, not a keyword, and appear in one row only, because a second
// would redefine the constant.
#define VELMORA_DECLARE_KEY(name, text, window) inline constexpr QStringView name = u"" #name;
// The semicolon comes from the row macro, so none follows here. This pass ignores the text and the
// window, so a misspelt window shows up only at the array below. The list is one logical line:
// every line of it but the last needs a backslash at its very end, and a // comment inside would
// swallow the rows after it, because lines are joined before comments are removed. Long texts are
// adjacent literals without commas between them, as a comma outside the quotes would start another
// macro argument; one inside the quotes does no harm.
VELMORA_STRING_KEYS(VELMORA_DECLARE_KEY)
#undef VELMORA_DECLARE_KEY
} // namespace key

// The entry takes its key from key::name instead of spelling it again, so a constant and its entry
// hold the same text. Rows give the window as a bare word, and the StringWindow:: prefix added
// here means that a word which is no enumerator stops the build. The first row becomes
// StringKey{key::file_menu, u"File", StringWindow::Main} and a comma. That comma belongs to the
// macro because it separates the elements; the one left after the last row is allowed in a braced
// list.
#define VELMORA_KEY_ENTRY(name, text, window) StringKey{key::name, text, StringWindow::window},
// The length follows from the rows, so adding one needs no count changed, and entries keep the
// order of the list, so moving a row changes the lookup order. The rows of one window do not all
// stand together: after those of About come more for Main, then restart_msgbox for Options, then
// Main again. Code that wants the entries of one window has to test the window field up to the end
// of the array. For Options, stopping at the first change of window would end after
// optionslanguagereset_frm and miss restart_msgbox.
inline constexpr StringKey stringKeys[] = {VELMORA_STRING_KEYS(VELMORA_KEY_ENTRY)};
#undef VELMORA_KEY_ENTRY

} // namespace velmora
