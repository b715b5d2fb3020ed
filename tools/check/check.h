// The check itself: every case of the corpus through each phase the student
// has, that tool in the reference's chain, its result against the
// reference's, and a tally for each phase.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "check/compare.h"
#include "check/corpus.h"

namespace ternok::check {

// The tools of one phase: the reference's, and the student's when DIR has one.
struct PhaseTools {
    std::string reference;
    std::optional<std::string> student;
};
using Tools = std::array<PhaseTools, PhaseCount>;

// The first case a phase differs on, with all that is shown of it.
struct Finding {
    size_t index; // the case's place in the corpus
    Case what;
    PhaseInput input;
    Difference difference;
    PhaseResult ref, mine;
};

struct Tally {
    int tried = 0, agreed = 0;
    int timeouts = 0;
    int untried = 0; // after the phase was given up
    std::optional<Finding> first;
    bool given_up() const;
};

// A phase whose tool runs out of time this often is given up: the rest
// would cost the time limit each.
constexpr int TimeoutsToGiveUp = 3;

// The timeouts of each phase, shared by the workers, so that a phase is
// given up for all of them at once.
using Timeouts = std::array<std::atomic<int>, PhaseCount>;

// One worker's share of the check, in a scratch folder of its own.
class Checker {
  public:
    Checker(const Tools& tools, const std::vector<FolderFile>& beside, const Scratch& scratch,
            const Limits& limits, Timeouts& timeouts)
        : tools_(tools), beside_(beside), scratch_(scratch), limits_(limits), timeouts_(timeouts) {}

    void Check(size_t index, const Case& c);
    const std::array<Tally, PhaseCount>& tallies() const { return tallies_; }
    // Cases on which the reference itself failed, left out of the tallies.
    const std::vector<std::string>& reference_faults() const { return reference_faults_; }

  private:
    bool NeededFrom(Phase phase) const;
    void Compare(Phase phase, size_t index, const Case& c, const PhaseInput& input,
                 const PhaseResult& ref);

    const Tools& tools_;
    const std::vector<FolderFile>& beside_; // copies of the student's files, for their tools
    const Scratch& scratch_;
    Limits limits_;
    Timeouts& timeouts_;
    std::array<Tally, PhaseCount> tallies_{};
    std::vector<std::string> reference_faults_;
};

struct Outcome {
    std::array<Tally, PhaseCount> tallies{};
    std::vector<std::string> reference_faults;
};

// The whole corpus on `jobs` workers at once, the cases handed out in turn;
// the tallies add up, and each phase's first finding is the one of the
// earliest case, as one worker would have found it. The student's tools run
// with the copies `beside`. `progress` is told from the calling thread how
// many cases are done. Throws ScratchError.
Outcome CheckAll(const std::vector<Case>& corpus, const Tools& tools,
                 const std::vector<FolderFile>& beside, const Limits& limits, int jobs,
                 const std::function<void(size_t done)>& progress);

} // namespace ternok::check
