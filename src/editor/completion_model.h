#pragma once

#include <QAbstractTableModel>
#include <QStringList>

namespace quorvane {

// Candidates for the completion popup: a name, and beside it what it stands for (the syntax
// line of a command). Kept sorted without regard to case, so that the completer can find a
// prefix by binary search in a long catalogue.
class CompletionModel : public QAbstractTableModel
{
public:
    struct Entry
    {
        QString name;
        QString detail;
        QString text; // what is inserted, under Qt::UserRole; the name when empty
    };

    explicit CompletionModel(QObject *parent = nullptr);

    // Sorts the entries and keeps the first of names that differ only in case.
    void setEntries(std::vector<Entry> entries);
    const std::vector<Entry> &entries() const { return m_entries; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<Entry> m_entries;
};

} // namespace quorvane
