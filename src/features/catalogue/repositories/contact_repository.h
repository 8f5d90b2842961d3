#pragma once

#include <QCoroTask>
#include <QString>

// A message to the platform's staff from the contact page.
struct ContactMessage {
    QString name;
    QString phone;
    QString subject;
    QString message;
};

// Sends contact messages to the server's "/contact", outside the backend client: a plain request
// of its own with no sign-in token (anyone may write) and no conversion of the answer.
class ContactRepository {
public:
    enum class Outcome {
        Created,  // 201: the message was stored
        Accepted, // another 2xx: the server took it without saying it stored it
        Failed,   // no answer, or a status outside 2xx
    };

    // Never throws.
    static QCoro::Task<Outcome> send(ContactMessage message);
};
