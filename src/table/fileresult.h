#pragma once

#include <QString>

namespace velmora {

// The outcome of reading or writing a file: the window layer turns a failure into
// the one message box.
struct FileResult {
    bool ok = true;
    QString error; // the failure's description, naming the file

    static FileResult success() { return {}; }
    static FileResult failure(const QString &description) { return {false, description}; }
    explicit operator bool() const { return ok; }
};

} // namespace velmora
