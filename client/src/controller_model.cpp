/*
 * Any generation other than kFirstGeneration is named "Vantor 58E".
 */
#include "vantorclient/controller_model.h"

namespace controller {

const char *modelName(int generation)
{
    return generation == kFirstGeneration ? "Vantor 58" : "Vantor 58E";
}

} // namespace controller
