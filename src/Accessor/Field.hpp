#pragma once
// Accessors: a getter and a setter for one field of a record, as one value that can be passed
// around and named. Setting never changes the given record; it returns a new one.

#include <utility>

namespace Accessor {

template <class Record, class Field>
class T {
 public:
  constexpr explicit T(Field Record::*field) : field_(field) {}

  const Field& get(const Record& record) const { return record.*field_; }
  // `record` with its field replaced by `value`, the other fields unchanged.
  Record set(Field value, Record record) const {
    record.*field_ = std::move(value);
    return record;
  }

 private:
  Field Record::*field_;
};

}  // namespace Accessor
