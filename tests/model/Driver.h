#pragma once

// Sends user actions to the real program in this process, one per event so
// that each runs inside the innermost modal loop, and compares the program
// with the reference model after every action.

#include "Model.h"

#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace shell {
class TApplication;
class TForm;
}
class QWidget;

class Driver : public QObject
{
public:
    struct Failure
    {
        std::uint64_t seed = 0;
        std::string difference;
        std::vector<model::Action> actions;  // from a fresh program to the difference
    };

    Driver();
    ~Driver() override;

    // Random actions from `seed` until `budget` actions have been made,
    // starting a fresh program whenever one ends. Stops at the first
    // difference.
    std::optional<Failure> random(std::uint64_t seed, long budget);
    // Replays actions on a fresh program; actions whose window is not on
    // screen are skipped. Returns the difference, or empty.
    std::string replay(const std::vector<model::Action> &actions);
    // The shortest subsequence found (delta debugging) that still shows a
    // difference of the same kind.
    std::vector<model::Action> shrink(const std::vector<model::Action> &actions, const std::string &difference);

    long actionsMade() const { return m_made; }
    long programsStarted() const { return m_started; }
    // Ticks seen, for a watchdog in another thread.
    const std::atomic<long> &progress() const { return m_progress; }
    // The actions of the program running now, for a report after a crash.
    const std::vector<model::Action> &currentLog() const { return m_log; }

    // Called before each action with its number in the current program; a
    // test uses it to damage the program and see the damage reported.
    std::function<void(long)> beforeAction;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Prepared;
    std::string runProgram();
    void postTick(int yields = 0);
    void step();
    void fail(const std::string &difference);
    void stop();
    bool nextAction(model::Action &out);
    model::Action randomAction();
    bool prepare(const model::Action &action, Prepared &out);
    void perform(const model::Action &action, const Prepared &prepared, model::Model::Popup expected);
    void handlePopup(const model::Action &action, model::Model::Popup expected);
    model::Observation observeProgram() const;
    std::string extraWindows() const;
    std::string afterEnd() const;
    shell::TForm *form(const std::string &name) const;
    QWidget *part(const std::string &window, const std::string &name) const;

    std::unique_ptr<shell::TApplication> m_app;
    QHash<QString, shell::TForm *> m_forms;
    QHash<QObject *, long> m_raised;  // when each window was last shown or raised
    long m_raiseCounter = 0;
    model::Model m_model;
    std::vector<model::Action> m_log;
    std::string m_difference;
    bool m_stopping = false;
    int m_generation = 0;

    // The source of actions: random, or a list to replay.
    bool m_replaying = false;
    std::vector<model::Action> m_replay;
    size_t m_replayAt = 0;
    std::mt19937_64 m_rng;
    long m_budget = 0;

    bool m_trace = false;
    long m_made = 0;
    long m_started = 0;
    std::atomic<long> m_progress{0};
};
