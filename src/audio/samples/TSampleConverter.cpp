/*
 * Turns two type codes known only at run time into one converter class fixed at compile time.
 * MakeAnyConverter picks the input traits from the first code and MakeConverterTo the output
 * traits from the second, so each pair has its own instantiation. Codes 2 and 6, for example, give
 * a converter from TShortSampleTraits to TFloatSampleTraits.
 */
#include "src/audio/samples/TSampleConverter.h"

namespace {

template <typename In>
std::unique_ptr<CSampleFunnel> MakeConverterTo(const CSampleType& to, const TRackPtr<CSampleFunnel::Filter>& filter) {
    switch (to.GetCode()) {
    case CSampleType::kChar: return std::make_unique<TSampleConverter<In, TCharSampleTraits>>(filter);
    case CSampleType::kShort: return std::make_unique<TSampleConverter<In, TShortSampleTraits>>(filter);
    case CSampleType::kPacked24: return std::make_unique<TSampleConverter<In, TPacked24SampleTraits>>(filter);
    case CSampleType::kWide24: return std::make_unique<TSampleConverter<In, TWide24SampleTraits>>(filter);
    case CSampleType::kLong: return std::make_unique<TSampleConverter<In, TLongSampleTraits>>(filter);
    case CSampleType::kFloat: return std::make_unique<TSampleConverter<In, TFloatSampleTraits>>(filter);
    case CSampleType::kDouble: return std::make_unique<TSampleConverter<In, TDoubleSampleTraits>>(filter);
    // The caller gets null for a bad target code just as for a bad source code, and has to test
    // for it.
    default: return nullptr;
    }
}

} // namespace

// Equal codes also yield a converter, which is needed when a filter has to be applied without a
// change of type.
std::unique_ptr<CSampleFunnel> MakeAnyConverter(const CSampleType& from, const CSampleType& to,
                                                const TRackPtr<CSampleFunnel::Filter>& filter) {
    switch (from.GetCode()) {
    case CSampleType::kChar: return MakeConverterTo<TCharSampleTraits>(to, filter);
    case CSampleType::kShort: return MakeConverterTo<TShortSampleTraits>(to, filter);
    case CSampleType::kPacked24: return MakeConverterTo<TPacked24SampleTraits>(to, filter);
    case CSampleType::kWide24: return MakeConverterTo<TWide24SampleTraits>(to, filter);
    case CSampleType::kLong: return MakeConverterTo<TLongSampleTraits>(to, filter);
    case CSampleType::kFloat: return MakeConverterTo<TFloatSampleTraits>(to, filter);
    case CSampleType::kDouble: return MakeConverterTo<TDoubleSampleTraits>(to, filter);
    default: return nullptr;
    }
}
