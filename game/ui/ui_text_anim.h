#pragma once
// UI_TextAnim: counts a number on the label of its object from a start value to an end value in equal
// steps, one step every timeInterval seconds (at most one per frame), each value after a fixed prefix.
// The step after the last one writes the exact end value and stops, so rounding in the steps never
// leaves the label short of the end.
#include <string>

#include "engine/core/component.h"

class UI_TextAnim : public eng::Component {
public:
    float timeInterval = 0.05f;  // seconds per step (set again by every Init)
    bool isAnim = false;         // running
    int animSum = 0;             // number of steps
    int animNum = 0;             // steps done
    double goldSum = 0;          // end value
    double goldInterval = 0;     // amount per step
    float time = 0;              // seconds since the last step
    std::string prefix;          // written before every value
    int type = 0;                // 0: whole numbers (truncated towards zero); else the plain decimal form

    // Starts a count from _start to _end in _animsum steps, replacing any count in progress. A step count
    // below 1 shows the end value at once. The values are doubles, so every whole number a save holds
    // (up to 2147483647) is counted exactly, and no value shown lies outside start..end.
    void Init(double _start, double _end, const std::string& _prefix, int _animsum, int _type);
    void OnAddAnim();

    // The label text for a value: prefix + the value in this count's number form.
    std::string Format(double value) const;

protected:
    void update() override;

private:
    void Show(double value);
    double start_ = 0;  // start value of the current count
};
