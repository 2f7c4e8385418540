/*
 * Cuts a classic filter string at its bars into label and pattern pairs and writes each pair as
 * one Qt name filter. Pairs whose pattern part is empty drop out, so a position in the result can
 * be lower than the pair's position in the input.
 */
#include "filefilter.h"

using namespace Qt::StringLiterals;

namespace velmora {

namespace {

QString qtPatterns(QStringView classicPatterns) {
    QStringList out;
    for (QStringView pattern : classicPatterns.split(u';', Qt::SkipEmptyParts)) {
        pattern = pattern.trimmed();
        if (pattern.isEmpty())
            continue;
        out.append(pattern == u"*.*" ? u"*"_s : pattern.toString());
    }
    return out.join(u' ');
}

} // namespace

QStringList qtNameFilters(QStringView classicFilter) {
    QStringList filters;
    const QList<QStringView> parts = classicFilter.split(u'|');
    // Pairs of label and pattern; the text after the final "|" is not a pair.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QStringView label = parts[i].trimmed();
        const QStringView classicPatterns = parts[i + 1].trimmed();
        const QString patterns = qtPatterns(classicPatterns);
        if (patterns.isEmpty())
            continue;
        // Matched against the patterns as written, before conversion: "All (*.*)" with "*.*" loses
        // its bracket here and comes out as "All (*)".
        const QString bracketed = u'(' + classicPatterns.toString() + u')';
        QString name = label.toString();
        if (name.endsWith(bracketed))
            name.chop(bracketed.size());
        name = name.trimmed();
        filters.append(name.isEmpty() ? patterns : name + u" ("_s + patterns + u')');
    }
    return filters;
}

} // namespace velmora
