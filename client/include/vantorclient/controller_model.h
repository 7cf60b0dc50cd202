#ifndef VANTORCLIENT_CONTROLLER_MODEL_H
#define VANTORCLIENT_CONTROLLER_MODEL_H

// What a client knows of the controllers before it reads anything from one:
// how vantorlib counts their generations, the USB product string they
// report, and the model names users know them by.

namespace controller {

// What api_connected_device reports for each controller generation.
constexpr int kFirstGeneration = 1;
constexpr int kSecondGeneration = 2;

// Both generations report this product string over USB; api_init opens only
// a device that reports it.
constexpr char kUsbProduct[] = "Orv Vantor 58 Controller";

// "Vantor 58" for the first generation, "Vantor 58E" otherwise.
const char *modelName(int generation);

} // namespace controller

#endif // VANTORCLIENT_CONTROLLER_MODEL_H
