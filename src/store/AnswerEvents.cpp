/*
 * Builds the one shared emitter on first use and returns it afterwards.
 */
#include "store/AnswerEvents.h"

AnswerEvents& AnswerEvents::instance()
{
    static AnswerEvents events;
    return events;
}
