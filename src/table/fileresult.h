#pragma once

#include "delimitedtext.h"

#include <QString>

namespace velmora {

// The outcome of reading or writing a file: the window layer turns a failure into
// the one message box.
struct FileResult {
    bool ok = true;
    QString error; // the failure's description, naming the file
    // A delimited text read as written despite a fault: the fault and the line it is on.
    DelimitedProblem problem = DelimitedProblem::None;
    qsizetype problemLine = 0;
    // Fields of a delimited text held a TAB or line break, which the table holds as a blank.
    bool blanked = false;

    static FileResult success() { return {}; }
    static FileResult failure(const QString &description) {
        FileResult result;
        result.ok = false;
        result.error = description;
        return result;
    }
    explicit operator bool() const { return ok; }
};

} // namespace velmora
