-- A function that takes a parameter it never reads, for the unused-parameter lint.
create schema if not exists private;
create function private.greeting(p_name text, p_unused integer) returns text
  language plpgsql
as $$
begin
  return 'hello ' || p_name;
end;
$$;
