// The official JavaScript client timing the same query as supabase_select_benchmark against the
// same running backend, so that one run shows both clients' figures side by side.
//   PLIMSORRA_BENCH_URL, PLIMSORRA_BENCH_KEY  the backend and key, as for the C++ benchmark,
//                                             which seeds the rows this one reads
//   PLIMSORRA_BENCH_SECONDS                   how long to time (2 unless set)
import { createClient } from '@supabase/supabase-js';
import ws from 'ws';

const url = process.env.PLIMSORRA_BENCH_URL;
const key = process.env.PLIMSORRA_BENCH_KEY;
if (!url || !key) {
  console.error('PLIMSORRA_BENCH_URL and PLIMSORRA_BENCH_KEY must be set');
  process.exit(1);
}
const seconds = Number(process.env.PLIMSORRA_BENCH_SECONDS || 2);
const rows = 1000;
const company = '7b0e5a52-4c41-4d3e-9d4f-6f1c2b9e0a01';
const client = createClient(url, key, {
  auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
  // Node 20 has no WebSocket of its own; the client makes its realtime client up front.
  realtime: { transport: ws },
});

async function select() {
  const { data, error } = await client
    .from('walkaround_checks')
    .select('*, vehicles(odometer_unit)')
    .eq('company_id', company)
    .neq('status', 'draft')
    .gte('submitted_at', '2024-03-01T00:00:00.000Z')
    .order('submitted_at', { ascending: false })
    .limit(rows);
  if (error) throw new Error(error.message);
  if (!Array.isArray(data) || data.length !== rows || typeof data[0].vehicles !== 'object')
    throw new Error('the select did not answer 1,000 rows with their vehicles');
  return data;
}

for (let i = 0; i < 20; ++i) await select();
let iterations = 0;
const cpuStart = process.cpuUsage();
const start = process.hrtime.bigint();
let elapsed = 0;
while (elapsed < seconds * 1e9) {
  await select();
  ++iterations;
  elapsed = Number(process.hrtime.bigint() - start);
}
const cpu = process.cpuUsage(cpuStart);
const wallMs = elapsed / 1e6 / iterations;
const cpuMs = (cpu.user + cpu.system) / 1e3 / iterations;
console.log(
  `JS_FilteredSelectWithEmbedding (supabase-js)  ${wallMs.toFixed(2)} ms wall  ` +
    `${cpuMs.toFixed(2)} ms CPU  ${iterations} iterations  ` +
    `rows_per_second=${((rows / wallMs) * 1000 / 1000).toFixed(1)}k/s`,
);
