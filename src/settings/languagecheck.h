#pragma once

#include <QString>

namespace velmora {

// The language-file check that ends the start-up.
enum class LanguageFileState {
    Present,        // the file exists: the Options dialog is made hidden, unmarked
    Missing,        // another language without its file: made hidden and marked
    EnglishBuiltIn, // "English" without a file: nothing to do
};

LanguageFileState checkLanguageFile(const QString &languagesFolder, const QString &language);

} // namespace velmora
