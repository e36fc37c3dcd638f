// Window functions over a phase in [-pi, pi], zero outside, for the tapered
// sinc kernels of the resamplers.
#pragma once

class CWindowFunctions {
public:
    static double HannWindow(double phase);
    static double BlackmanWindow(double phase);
};
