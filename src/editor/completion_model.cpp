/*
 * Holds the completion candidates as a flat table of names and details. setEntries puts a new list
 * in order before the model reset, so views never see it unsorted or with repeats.
 */
#include "completion_model.h"

#include <algorithm>

namespace quorvane {

CompletionModel::CompletionModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void CompletionModel::setEntries(std::vector<Entry> entries)
{
    // Stable, so that of "Say" and "SAY" the one given first stays first and is the one kept
    // below. std::unique compares neighbours only and needs this same ordering.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    const auto last =
        std::unique(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            return QString::compare(a.name, b.name, Qt::CaseInsensitive) == 0;
        });
    entries.erase(last, entries.end());
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int CompletionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int CompletionModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant CompletionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Entry &entry = m_entries[static_cast<std::size_t>(index.row())];
    if (role == Qt::UserRole)
        return entry.text.isEmpty() ? entry.name : entry.text;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // EditRole gets the same text as DisplayRole because QCompleter matches against EditRole by
    // default.
    return index.column() == 0 ? entry.name : entry.detail;
}

} // namespace quorvane
