#pragma once

#include <array>
#include <cstdint>

namespace orvane {

// Keeps concurrent autofills of the sign-in form from writing stale results: every run takes a
// ticket; when its resolution completes, only the newest run may write, and only into fields
// that nobody edited since it started.
class AutofillGenerations {
 public:
  enum Field { host, username, password, fieldCount };

  struct Ticket {
    std::uint64_t run = 0;
    std::array<std::uint64_t, fieldCount> fields{};
  };

  // The viewer changed a field (the autofill's own writes are not edits). A new server address
  // also makes every running autofill stale.
  void edited(Field field) {
    ++fields_[field];
    if (field == host) ++run_;
  }

  Ticket begin() { return Ticket{++run_, fields_}; }

  bool mayWrite(const Ticket& ticket, Field field) const {
    return ticket.run == run_ && ticket.fields[field] == fields_[field];
  }

 private:
  std::uint64_t run_ = 0;
  std::array<std::uint64_t, fieldCount> fields_{};
};

}  // namespace orvane
