#pragma once
// What the program's windows drag to each other: a welder (his ID) from an
// exam grid onto an exam window's welder box, and a question of a theory
// test (its ID, group and position) inside the test editor. Each travels as
// QMimeData of a MIME type of the program's own, so nothing outside the
// program takes it for its own data and no other drag is taken for it.

#include <QMimeData>
#include <QString>

#include <memory>
#include <optional>

class QObject;

class TTARUDragBase
{
public:
    explicit TTARUDragBase(QObject *AControl) : FControl(AControl) {}
    virtual ~TTARUDragBase() = default;
    // The control the drag starts from.
    QObject *Control() const { return FControl; }
    // The data to hand to a QDrag (the caller owns it).
    virtual QMimeData *CreateMimeData() const = 0;

private:
    QObject *FControl = nullptr;
};

class TTARUDragWelder : public TTARUDragBase
{
public:
    static inline const QString MimeType = QStringLiteral("application/x-wendlor-welder");

    TTARUDragWelder(QObject *AControl, qint64 AWelderID) : TTARUDragBase(AControl), FWelderID(AWelderID) {}
    qint64 WelderID() const { return FWelderID; }
    QMimeData *CreateMimeData() const override;
    // The welder ID a drag carries; nothing for any other data.
    static std::optional<qint64> WelderIDOf(const QMimeData *AData);

private:
    qint64 FWelderID = 0;
};

class TTARUDragTestQuestion : public TTARUDragBase
{
public:
    static inline const QString MimeType = QStringLiteral("application/x-wendlor-test-question");

    TTARUDragTestQuestion(QObject *AControl, qint64 AQuestionID, qint64 AGroupID, qint64 APosition)
        : TTARUDragBase(AControl), FQuestionID(AQuestionID), FGroupID(AGroupID), FPosition(APosition)
    {
    }
    qint64 QuestionID() const { return FQuestionID; }
    qint64 GroupID() const { return FGroupID; }
    qint64 Position() const { return FPosition; }
    QMimeData *CreateMimeData() const override;
    // The question a drag carries; nothing for any other data.
    static std::unique_ptr<TTARUDragTestQuestion> FromMimeData(const QMimeData *AData);

private:
    qint64 FQuestionID = 0;
    qint64 FGroupID = 0;
    qint64 FPosition = 0;
};
