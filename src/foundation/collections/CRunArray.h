// A sequence of long values stored run-length coded: a value repeated n times
// takes one run {n, value}. Tables and printouts keep their row heights and
// column widths in run arrays: SumRange says how much items first..last take,
// FindSum which item covers a given offset.
//
// GetNumItems counts values; the runs are the array's elements. Besides the
// notices of CArray (with run indexes) it broadcasts
//   'RUN0' values inserted or deleted   info: the new number of values
//   'RUN1' SetValue (even without change) info: the value index
// No run has a count of 0, and the editing operations merge the runs they
// touch so that two adjacent runs never hold the same value.
#pragma once

#include "src/foundation/collections/CArray.h"

class CRunArray : public CArray {
public:
    static constexpr ChangeReason kValuesChanged = 'RUN0';
    static constexpr ChangeReason kValueSet = 'RUN1';

    explicit CRunArray(short blockSize);
    CRunArray(const CRunArray& other) = default;

    CRunArray* Copy() override;
    long GetNumItems() const override;

    // Value indexes are 1-based and must lie within 1..GetNumItems().
    virtual void InsertValue(long index, long value, long count);
    virtual void SetValue(long index, long value);
    virtual long GetValue(long index);
    virtual void DeleteValue(long index);
    // Removes every run and value.
    virtual void DisposeAll();
    virtual long SumRange(long first, long last);
    // The index of the value whose span holds offset (the last value for the
    // total); -1 beyond the total and below 0.
    virtual long FindSum(long offset);
    // The 0-based run holding value index, and the index of its first value;
    // both -1 when index lies outside 1..GetNumItems().
    virtual void FindRun(long index, long* run, long* start);
    // Run indexes of these two are 1-based.
    virtual void InsertRun(long run, long count, long value);
    virtual void DeleteRun(long run);

private:
    struct Run {
        long count;
        long value;
    };

    // Internal run indexes are 1-based, as CArray's. 0 when index lies past
    // the runs; no check against the number of values, which an insertion
    // updates last.
    long RunHolding(long index, long* start);
    Run GetRun(long run);
    void PutRun(long run, const Run& contents);
    void GrowRun(long run, long by);
    void ShrinkOrDeleteRun(long run);
    void ReserveRuns(long extra);
    void AppendValue(long value);

    long fNumValues = 0;
};
