#pragma once

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

namespace platform {

// Asynchronous work that must not overlap takes turns here: `take` answers once nobody else
// holds the turn, and the turn it answers is given back when it goes, however the work ended.
// One thread; those waiting go on in no promised order.
class OneAtATime final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OneAtATime)

public:
    class Turn
    {
    public:
        Turn() = default;
        Turn(Turn &&other) noexcept;
        Turn &operator=(Turn &&other) noexcept;
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        ~Turn();

    private:
        friend class OneAtATime;
        explicit Turn(OneAtATime *owner);
        void giveBack();

        QPointer<OneAtATime> m_owner;
    };

    explicit OneAtATime(QObject *parent = nullptr);
    ~OneAtATime() override;

    QCoro::Task<Turn> take();
    bool isTaken() const { return m_taken; }

Q_SIGNALS:
    void givenBack();

private:
    bool m_taken = false;
};

} // namespace platform
