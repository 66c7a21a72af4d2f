#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace testsupport {

// A fresh local backend on 127.0.0.1 and a free port for every test, with a generated anon key
// and secret. Subclasses may override configure() to change the options before it starts.
class LocalBackendFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Called before the backend is made; the default leaves the options as generated (with a
    // low password-hash cost so that tests stay quick).
    virtual void configure(localbackend::LocalBackendOptions &options);

    localbackend::LocalBackend &backend() { return *m_backend; }
    // http://127.0.0.1:<port>
    QUrl baseUrl() const;
    QString anonKey() const;

    // Inserts rows (an object or an array of objects) into a table; returns the stored rows.
    Json seed(const QString &table, const Json &rows);
    // Creates a confirmed user and returns its id.
    QString createUser(const QString &email, const QString &password,
                       const Json &metadata = Json::object());

    // The server function answers this, whatever it is sent.
    void answer(const QString &function, Json result);
    // The server function refuses every call with the message and code.
    void refuse(const QString &function, const QString &message, const QString &code);
    // The parameters of every call of the function since the log was last cleared, in order.
    QList<Json> sentTo(const QString &function) const;
    // The parameters of the only call of the function; a test failure otherwise.
    Json sentOnceTo(const QString &function) const;

private:
    std::unique_ptr<localbackend::LocalBackend> m_backend;
};

} // namespace testsupport
