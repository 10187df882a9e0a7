#pragma once
// The simulated diesel engine behind the simulated ECU: a pure function of the time since the
// ECU woke up and of the settings the technician can change (idle speed, speed limit, governor
// mode). The same moment always gives the same values, so tests can predict them.
//
// The engine runs a fixed duty cycle of 90 s: idling, a ramp up to high load, a stretch at part
// load and back to idle; temperatures warm up over minutes; pressures follow speed and load.

#include <cstdint>

namespace orv::sim {

// What the engine model needs besides the time.
struct EngineInputs {
  double seconds = 0.0;             // since the ECU woke up
  std::uint16_t idleSpeed = 800;    // rpm, the idle speed setpoint
  std::uint16_t speedLimit = 90;    // km/h, the vehicle speed limit
  std::uint8_t governorMode = 0;    // 0 torque mode, other all-speed governor
  std::uint8_t canNode = 0;         // reported as it is
  std::uint16_t activeErrors = 0;   // errors with the active flag
  std::uint32_t engineHours16 = 0;  // total engine hours in 1/16 h
  std::uint16_t timeCounter = 0;    // the ECU's time counter, 5 ms units
  int tachometerTrim = 0;           // sum of the tachometer calibration steps
};

// Physical values at one moment, in the units of the parameter table.
struct EngineState {
  EngineInputs in;

  double speed = 0.0;            // rpm
  double speedSetpoint = 0.0;    // rpm
  double pedal = 0.0;            // %
  double pedalVoltage = 0.0;     // V
  double load = 0.0;             // % of full load
  double torque = 0.0;           // Nm, negative while the engine is dragged
  double rack = 0.0;             // mm
  double rackSetpoint = 0.0;     // mm
  double quantity = 0.0;         // mg per stroke
  double quantityLimit = 0.0;    // mg per stroke, full-load curve
  double actuatorCurrent = 0.0;  // A
  double injectionTiming = 0.0;  // degrees crank angle before top dead centre

  double coolantTemp = 0.0;    // degrees C
  double oilTemp = 0.0;        // degrees C
  double fuelTemp = 0.0;       // degrees C
  double chargeAirTemp = 0.0;  // degrees C
  double ecuTemp = 0.0;        // degrees C
  double exhaustTemp = 0.0;    // degrees C

  double oilPressure = 0.0;          // bar
  double boostPressure = 0.0;        // mbar above the atmosphere
  double atmosphericPressure = 0.0;  // mbar
  double fuelPressure = 0.0;         // bar, supply side

  double batteryVoltage = 0.0;        // V
  double sensorSupply = 0.0;          // V
  double coolantSensorVoltage = 0.0;  // V

  double vehicleSpeed = 0.0;         // km/h
  int gear = 0;                      // 0 neutral
  double fuelRate = 0.0;             // l/h
  double fanDuty = 0.0;              // %
  double tachometerFrequency = 0.0;  // Hz at the instrument output

  std::uint16_t statusBits = 0;      // see kEngineStatusBits
  std::uint16_t limitationBits = 0;  // see kTorqueLimitationBits
};

EngineState SimulateEngine(const EngineInputs& in);

}  // namespace orv::sim
