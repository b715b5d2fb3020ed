/*
 * Runs a corpus of cases through the translation phases on several threads and counts where the
 * student's tools agree with the reference's. CheckAll hands out case indices from one atomic
 * counter; each worker has its own Checker, whose Check chains the reference's phases and calls
 * Compare where a student's tool is to be judged. Tallies stay private to a worker until it merges
 * them under the mutex, while timeouts are counted in one shared array. An exception in a worker
 * stops the others and is rethrown after the joins.
 */
#include "check/check.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "common/status.h"

namespace ternok::check {

namespace {

bool Succeeded(const Run& run) { return run.end.how == Ending::How::Exited && run.end.value == 0; }

// The reference did not do its work: it did not end by itself, or its last
// resort found a fault of its own. Its result is no measure of another's.
bool Failed(const PhaseResult& ref) {
    return EndedBadly(ref.tool) || ref.tool.end.value == tools::TranslatorFault ||
           (ref.program && EndedBadly(*ref.program));
}

bool TimedOut(const PhaseResult& result) {
    auto out_of_time = [](const Run& run) { return run.end.how == Ending::How::TimedOut; };
    return out_of_time(result.tool) || (result.program && out_of_time(*result.program));
}

// Timeouts are left out: the workers share one count, which CheckAll copies in after the joins.
// The finding with the lower index wins, so merging 12 and then 5 keeps 5, whichever worker ends
// first.
void Add(Tally& into, const Tally& from) {
    into.tried += from.tried;
    into.agreed += from.agreed;
    into.untried += from.untried;
    if (from.first && (!into.first || from.first->index < into.first->index))
        into.first = from.first;
}

} // namespace

// Whether this phase or one after it has a tool of the student's to check.
bool Checker::NeededFrom(Phase phase) const {
    // Past the student's last tool the reference's output would serve no comparison, so Check
    // stops there.
    for (Phase p : Phases)
        if (p >= phase && tools_[Index(p)].student) return true;
    return false;
}

bool Tally::given_up() const { return timeouts >= TimeoutsToGiveUp; }

// The reference runs each phase in turn, its output the next one's input,
// so a student's phase gets what a translation would give it. A case made
// for one phase starts there, and ends there.
void Checker::Check(size_t index, const Case& c) {
    if (c.phase && !tools_[Index(*c.phase)].student) return;
    PhaseInput input{c.input.value_or(ProgramText(c.rows)), c.exe_name, Fault::None, {}};
    for (Phase phase : Phases) {
        if (!NeededFrom(phase)) return;
        // Only a case with an input of its own skips the earlier phases; without one, the
        // reference runs them to make it.
        if (c.phase && phase < *c.phase && c.input) continue;
        if (c.phase == phase) input.fault = c.fault;
        if (c.phase && phase == *c.phase && c.input) input.file = *c.input;
        PhaseResult ref = RunPhase(phase, tools_[Index(phase)].reference, input, scratch_, limits_);
        if (Failed(ref)) {
            reference_faults_.push_back(c.title);
            return;
        }
        if (!c.phase || phase == *c.phase) Compare(phase, index, c, input, ref);
        // This comes after Compare because a text the reference refuses is still compared; only a
        // success is carried into the next phase.
        if (c.phase == phase || !Succeeded(ref.tool) || Interrupted()) return;
        input.earlier.emplace_back(FilesOf(phase).input, std::move(input.file));
        input.file = ref.output;
    }
}

void Checker::Compare(Phase phase, size_t index, const Case& c, const PhaseInput& input,
                      const PhaseResult& ref) {
    Tally& tally = tallies_[Index(phase)];
    const std::optional<std::string>& student = tools_[Index(phase)].student;
    if (!student) return;
    if (timeouts_[Index(phase)] >= TimeoutsToGiveUp) {
        ++tally.untried;
        return;
    }
    PhaseResult mine = RunPhase(phase, *student, input, scratch_, limits_, beside_);
    // An interrupted run says nothing about the tool, so it is dropped before it is counted.
    if (Interrupted()) return;
    ++tally.tried;
    if (TimedOut(mine)) ++timeouts_[Index(phase)];
    // The qualifier is needed: inside the class the member Compare hides the free function.
    auto difference = check::Compare(phase, ref, mine);
    if (!difference) {
        ++tally.agreed;
        return;
    }
    // The indices one worker gets only grow, so its first difference is its earliest.
    if (!tally.first) tally.first = Finding{index, c, input, *difference, ref, mine};
}

Outcome CheckAll(const std::vector<Case>& corpus, const Tools& tools,
                 const std::vector<FolderFile>& beside, const Limits& limits, int jobs,
                 const std::function<void(size_t done)>& progress) {
    Timeouts timeouts{};
    std::atomic<size_t> next = 0, done = 0;
    std::atomic<bool> failed = false;
    std::mutex mutex;
    std::condition_variable finished;
    std::exception_ptr error;
    Outcome outcome;
    auto work = [&] {
        try {
            Scratch scratch;
            if (!scratch.ok()) throw ScratchError("не создаётся временный каталог");
            Checker checker(tools, beside, scratch, limits, timeouts);
            // The stop conditions stand before next++, so no index is taken once stopping; done
            // grows only after Check returns.
            for (size_t i; !failed && !Interrupted() && (i = next++) < corpus.size(); ++done)
                checker.Check(i, corpus[i]);
            std::lock_guard lock(mutex);
            for (int p = 0; p < PhaseCount; ++p) Add(outcome.tallies[p], checker.tallies()[p]);
            for (const std::string& title : checker.reference_faults())
                outcome.reference_faults.push_back(title);
        } catch (...) {
            std::lock_guard lock(mutex);
            if (!error) error = std::current_exception();
            failed = true;
        }
        finished.notify_all();
    };
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs; ++j) workers.emplace_back(work);
    {
        std::unique_lock lock(mutex);
        // The 100 ms limit paces the progress calls and lets an interruption be noticed without a
        // notification.
        while (!finished.wait_for(lock, std::chrono::milliseconds(100),
                                  [&] { return done == corpus.size() || failed || Interrupted(); }))
            progress(done);
    }
    // The count in done can reach the corpus size before the last tallies are merged, so outcome
    // is read only after the joins.
    for (std::thread& w : workers) w.join();
    progress(corpus.size());
    if (error) std::rethrow_exception(error);
    for (int p = 0; p < PhaseCount; ++p) outcome.tallies[p].timeouts = timeouts[p];
    return outcome;
}

} // namespace ternok::check
