// Telemetry intake: record, decoders, UDP listener and hub.
