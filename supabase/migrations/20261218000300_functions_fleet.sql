-- The end of a use asks for its sweeping and mopping job: the use named is the calling driver's
-- own, of the workplace. No job is laid by the backend itself, so the answer stays none.
create or replace function public.allocate_end_of_use_sweeping_mopping(
  p_usage_id uuid default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'driver');
begin
  perform private.require_caller_record(v_company, 'shift_vehicle_usage', p_usage_id, 'driver_id',
                                        'Vehicle usage not found.',
                                        'This vehicle usage is not yours.');
  return null;
end;
$$;
