// The filter of a lookup's drop-down list that the record dialogs use (the
// renewal methods of a standard, the test systems of TPG courses): only the
// matching rows are offered, a key that drops out of the list is cleared,
// and a list the box owned lives on behind the filter.
#include "core/UMLookupComboBox.h"
#include "core/UMcxEditorsClassHelpers.h"
#include "tests/core/CoreTestApp.h"

#include <QPointer>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

using namespace TMcxLookupComboBoxHelper;

// Rows (GROUP, KEY, TEXT); GROUP Null for the last one.
QStandardItemModel *CreateList(QObject *AParent)
{
    auto *model = new QStandardItemModel(0, 3, AParent);
    model->setHorizontalHeaderLabels({QStringLiteral("GROUP"), QStringLiteral("KEY"), QStringLiteral("TEXT")});
    const struct
    {
        QVariant Group;
        const char *Key;
    } rows[] = {{1, "a"}, {1, "b"}, {2, "c"}, {3, "d"}, {QVariant(), "e"}};
    for (const auto &r : rows) {
        auto *group = new QStandardItem;
        group->setData(r.Group, Qt::EditRole);
        model->appendRow({group, new QStandardItem(QString::fromLatin1(r.Key)),
                          new QStandardItem(QStringLiteral("text ") + QString::fromLatin1(r.Key))});
    }
    return model;
}

QStringList Keys(const TMLookupComboBox &ABox)
{
    QStringList keys;
    for (int i = 0; i < ABox.count(); ++i)
        keys.append(ABox.itemText(i).mid(5));
    return keys;
}

} // namespace

TEST(RecordLookupFilterTest, OffersTheMatchingRowsAndClearsAKeyThatDropsOut)
{
    EnsureWidgetApp();
    TMLookupComboBox box;
    box.SetKeyFieldNames(QStringLiteral("KEY"));
    box.SetListFieldName(QStringLiteral("TEXT"));
    QPointer<QStandardItemModel> list = CreateList(&box); // owned by the box
    box.SetListSource(list);
    box.SetKeyValue(QStringLiteral("b"));

    SetListFilter(box, QStringLiteral("GROUP"), foEqual, 1);
    ASSERT_FALSE(list.isNull());
    EXPECT_EQ(Keys(box), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(box.KeyValue().toString(), QStringLiteral("b")); // still in the list

    SetListFilter(box, QStringLiteral("GROUP"), foInList, QVariantList({2, 3, QVariant()}));
    EXPECT_EQ(Keys(box), QStringList({QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")}));
    EXPECT_TRUE(box.KeyValue().isNull()); // dropped out

    box.SetKeyValue(QStringLiteral("d"));
    SetListFilter(box, QStringLiteral("GROUP"), foEqual, 3);
    EXPECT_EQ(Keys(box), QStringList({QStringLiteral("d")}));
    EXPECT_EQ(box.KeyValue().toString(), QStringLiteral("d"));
}
