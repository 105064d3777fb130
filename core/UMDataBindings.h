#pragma once
// Editors bound to the fields of a dataset: the edit dialogs show the
// current row in plain Qt editors and write the user's values back into the
// row before it is posted, the way data-aware editors do.
//
// Supported editors: QLineEdit (text), QPlainTextEdit (text), QCheckBox
// (Boolean), QDateEdit and QDateTimeEdit (a date or timestamp; the minimum
// date with a special value text is Null), QSpinBox and QDoubleSpinBox
// (numbers), QComboBox (a lookup combo's key, see LookupKey, or its text
// when it has no lookup model). A blank text is stored as Null.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

class QComboBox;
class QWidget;

namespace db {
class DataSet;
}

class TMDataBindings : public QObject
{
public:
    explicit TMDataBindings(QObject *AParent = nullptr) : QObject(AParent) {}

    // Binds AEditor to the field AField of ADataSet (an editor has one
    // binding; binding it again replaces the first).
    void Bind(QWidget *AEditor, db::DataSet *ADataSet, const QString &AField);
    bool IsBound(const QWidget *AEditor) const { return Find(AEditor) != nullptr; }
    db::DataSet *DataSetOf(const QWidget *AEditor) const;
    QString FieldOf(const QWidget *AEditor) const;

    // The value of the field bound to AEditor in its dataset's current row;
    // nullopt when the editor is not bound, the dataset not open or the
    // field missing. The required-field validators read it.
    std::optional<QVariant> FieldValue(const QWidget *AEditor) const;

    // Shows the current row in every bound editor.
    void Load();
    // Writes every bound editor's value into its dataset's current row
    // (a dataset in browse state is put into edit state first).
    void Store();
    // Writes one value into the field bound to AEditor and shows it there
    // (the "post" of a value a helper sets, such as a formatted birth number).
    void PostValue(QWidget *AEditor, const QVariant &AValue);

    // An editor's value as it would be stored, and showing a value in it.
    static QVariant EditorValue(const QWidget *AEditor);
    static void SetEditorValue(QWidget *AEditor, const QVariant &AValue);

private:
    struct TMBinding
    {
        QPointer<QWidget> Editor;
        QPointer<db::DataSet> DataSet;
        QString Field;
    };
    const TMBinding *Find(const QWidget *AEditor) const;

    std::vector<TMBinding> FBindings;
};
