#pragma once
// Helpers shared by the designation tests.

#include "core/base/Exception.h"
#include "core/base/UMEQuestions.h"
#include "examrules/IMEDataRow.h"
#include "examrules/MEExamExceptions.h"
#include "examrules/UMEWeldersExam.h"

#include <QVariantMap>

#include <gtest/gtest.h>

#include <functional>

// A dataset row held in a map.
class TMapRow : public IMEDataRow
{
public:
    explicit TMapRow(QVariantMap AValues) : FValues(std::move(AValues)) {}
    bool HasColumn(const QString &AName) const override { return FValues.contains(AName); }
    QVariant Value(const QString &AName) const override { return FValues.value(AName); }

private:
    QVariantMap FValues;
};

// The message of the Exception that AStep raises; fails the test when it
// raises none.
inline QString ErrorOf(const std::function<void()> &AStep)
{
    try {
        AStep();
    } catch (const Exception &e) {
        return e.Message();
    }
    ADD_FAILURE() << "no exception raised";
    return QString();
}

// A designation text and the message its reading must fail with.
struct TParseErrorCase
{
    const char *Text;
    const char *Error;
};

// Reads every text into a new TExam and checks the message it fails with.
template <typename TExam>
void ExpectParseErrors(std::initializer_list<TParseErrorCase> ACases)
{
    for (const TParseErrorCase &c : ACases) {
        SCOPED_TRACE(c.Text);
        TExam exam;
        EXPECT_EQ(ErrorOf([&] { exam.SetZkouska(QString::fromUtf8(c.Text)); }), QString::fromUtf8(c.Error));
    }
}

// A designation text and the text composed from what was read.
struct TComposeCase
{
    const char *Text;
    const char *Composed;
};

// Reads every text into a new TExam and composes it with ACompose: the
// composed text must be the expected one and read back, composing the same
// text again.
template <typename TExam>
void ExpectComposedTexts(std::initializer_list<TComposeCase> ACases, const std::function<QString(TExam &)> &ACompose)
{
    for (const TComposeCase &c : ACases) {
        SCOPED_TRACE(c.Text);
        TExam exam;
        exam.SetZkouska(QString::fromUtf8(c.Text));
        const QString composed = ACompose(exam);
        EXPECT_EQ(composed, QString::fromUtf8(c.Composed));
        TExam back;
        back.SetZkouska(composed);
        EXPECT_EQ(ACompose(back), composed);
    }
}

// Checks that Validate fails with AMessage, naming AField (for an error that
// names no field, AField is "").
inline void ExpectValidateError(const TMEWeldersExam &AExam, const char *AField, const char *AMessage)
{
    try {
        AExam.Validate();
        ADD_FAILURE() << "validated";
    } catch (const EMEExamFieldError &err) {
        EXPECT_EQ(err.FieldName(), QString::fromLatin1(AField));
        EXPECT_EQ(err.Message(), QString::fromUtf8(AMessage));
    } catch (const Exception &err) {
        EXPECT_STREQ(AField, "");
        EXPECT_EQ(err.Message(), QString::fromUtf8(AMessage));
    }
}

// Answers every question with the same button and keeps the questions;
// installed for its lifetime.
class TRecordingQuestions : public IMEQuestions
{
public:
    explicit TRecordingQuestions(int AAnswer) : FAnswer(AAnswer) { SetMEQuestions(this); }
    ~TRecordingQuestions() override { SetMEQuestions(nullptr); }
    int Ask(const TMEQuestion &AQuestion) override
    {
        Asked.append(AQuestion);
        return FAnswer;
    }
    QList<TMEQuestion> Asked;

private:
    int FAnswer;
};

// Prints QStrings readably in failure messages.
inline void PrintTo(const QString &S, std::ostream *os) { *os << '"' << S.toStdString() << '"'; }
