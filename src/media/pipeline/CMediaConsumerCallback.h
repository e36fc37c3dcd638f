// A consumer that hands every buffer's bytes to a data consumer.
#pragma once

#include "src/media/pipeline/CMediaConsumer.h"

class CMediaConverterDataConsumer;

class CMediaConsumerCallback : public CMediaConsumer {
public:
    explicit CMediaConsumerCallback(CMediaConverterDataConsumer* consumer) : fConsumer(consumer) {}
    OSStatus Consume() override;

private:
    CMediaConverterDataConsumer* fConsumer;
};
