/*
 * Builds the display rows of a node's HyperTransport links. linkRows goes through the node's links
 * in their stored order, and linkRow makes a parent row for each with four value rows beneath it.
 */
#include "info/LinkRows.h"

#include <QCoreApplication>

#include "info/HTNodeInfo.h"

namespace {

// The context must equal the one in the QT_TRANSLATE_NOOP marks, or the translation is not found.
QString translated(const char* text)
{
    return QCoreApplication::translate("InformationCatalogue", text);
}

InfoRow linkRow(const HTLinkInfo& link)
{
    // The number is the link's own index, not its place in the list: links 0 and 2 read "HT0" and
    // "HT2".
    InfoRow row{QStringLiteral("HT%1").arg(link.linkIndex), QString(), {}};
    // Reserved codes read -1 and show as such.
    row.children = {
        {translated(QT_TRANSLATE_NOOP("InformationCatalogue", "Width In")),
         QStringLiteral("%1 bits").arg(link.widthIn),
         {}},
        {translated(QT_TRANSLATE_NOOP("InformationCatalogue", "Width Out")),
         QStringLiteral("%1 bits").arg(link.widthOut),
         {}},
        {translated(QT_TRANSLATE_NOOP("InformationCatalogue", "Frequency")),
         QStringLiteral("%1 MHz").arg(link.frequency),
         {}},
        {translated(QT_TRANSLATE_NOOP("InformationCatalogue", "Link Ganged/Unganged")),
         link.ganged ? translated(QT_TRANSLATE_NOOP("InformationCatalogue", "Ganged"))
                     : translated(QT_TRANSLATE_NOOP("InformationCatalogue", "Unganged")),
         {}},
    };
    return row;
}

}  // namespace

std::vector<InfoRow> linkRows(const HTNodeInfo* node)
{
    std::vector<InfoRow> rows;
    if (!node) return rows;
    for (const HTLinkInfo& link : node->links) rows.push_back(linkRow(link));
    return rows;
}
